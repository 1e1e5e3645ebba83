#pragma once

#include "app/AppState.h"
#include "platform/Platform.h"

#include <string>

namespace quillet {

// The application object: owns the one AppState and runs the main form.
class Vormex {
public:
    explicit Vormex(Platform& platform) : m_platform(platform) {}

    // Start-up: builds the main form, gives the state its start values and runs the
    // form modally as the main window. Returns false: the program ends afterwards.
    bool InitInstance();
    // The description set that the main form opens at start-up, as Open would with the
    // file chosen: the one named on the command line. Empty for none.
    void SetStartSet(const std::string& path) { m_startSet = path; }

    AppState& State() { return m_state; }

private:
    Platform& m_platform;
    AppState m_state;
    std::string m_startSet;
};

} // namespace quillet
