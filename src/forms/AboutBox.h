#pragma once

#include "platform/Platform.h"

namespace quillet {

// The about box (template 100): the program's icon, name and version. Its OK button
// closes it; it has no data and no handlers of its own.
class AboutBox : public Dialog {
public:
    explicit AboutBox(Platform& platform);
};

} // namespace quillet
