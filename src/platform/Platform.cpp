/*
 * Keeps a dialog's routes in the order they were added and gives each event to the first one that
 * matches both id and notification.
 */
#include "Platform.h"

namespace quillet {

void Dialog::Route(int id, Notification what, Handler handler) {
    m_routes.push_back({id, what, std::move(handler)});
}

bool Dialog::Dispatch(int id, Notification what) {
    const Handler* found = nullptr;
    for (const auto& route : m_routes) {
        if (route.id == id && route.what == what) {
            found = &route.handler;
            break;
        }
    }
    if (found != nullptr)
        (*found)();
    else if (what == Notification::Command && id == kIdOk)
        OnOK();
    else if (what == Notification::Command && id == kIdCancel)
        OnCancel();
    else
        return false;
    // Runs after the OK and Cancel fallbacks too, but not for unhandled events.
    OnHandled();
    return true;
}

} // namespace quillet
