#include "Platform.h"

namespace quillet {

void Dialog::Route(int id, Notification what, Handler handler) {
    m_routes.push_back({id, what, std::move(handler)});
}

bool Dialog::Dispatch(int id, Notification what) {
    for (const auto& route : m_routes) {
        if (route.id == id && route.what == what) {
            route.handler();
            return true;
        }
    }
    if (what == Notification::Command && id == kIdOk) {
        OnOK();
        return true;
    }
    if (what == Notification::Command && id == kIdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

} // namespace quillet
