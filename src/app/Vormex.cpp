/*
 * Readies the state, start set and main window before DoModal, which blocks until the form closes.
 */
#include "app/Vormex.h"

#include "forms/VormexDlg.h"

namespace quillet {

bool Vormex::InitInstance() {
    VormexDlg form(m_platform, m_state);
    InitialiseAppState(m_state);
    form.SetStartSet(m_startSet);
    m_platform.SetMainWindow(form);
    form.DoModal();
    return false;
}

} // namespace quillet
