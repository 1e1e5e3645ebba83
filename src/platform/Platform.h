#pragma once

#include "platform/ApplicationServices.h"
#include "platform/SummaryView.h"
#include "platform/WindowControls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet {

// What the forms need of a dialog toolkit, one interface per concern: the controls of
// the windows, what the application needs beside them, and a view of its own for each
// feature window. A platform implements them all; a form that needs only a piece may
// hold a reference to that piece alone.
class Platform : public WindowControls, public ApplicationServices, public SummaryView {
public:
    ~Platform() override = default;
};

// Work reported to the platform for as long as it lives.
class LongWork {
public:
    LongWork(ApplicationServices& platform, Dialog& owner, const std::string& text, bool canStop)
        : m_platform(platform) {
        m_platform.BeginWork(owner, text, canStop);
    }
    ~LongWork() { m_platform.EndWork(); }
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;
    // False once the user asked to stop.
    bool Progress(std::int64_t done, std::int64_t total) {
        return m_platform.WorkProgress(done, total);
    }

private:
    ApplicationServices& m_platform;
};

// A modal dialog built from a template: a routing table from (id, notification) to a
// handler, and the replaceable initialisation, OK and Cancel.
class Dialog {
public:
    Dialog(Platform& platform, int templateId) : m_platform(platform), m_templateId(templateId) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    int TemplateId() const { return m_templateId; }
    Platform& GetPlatform() const { return m_platform; }
    int DoModal() { return m_platform.RunModal(*this); }

    // Called by the platform.
    virtual void OnInitDialog() {}
    virtual void OnOK() { EndDialog(kIdOk); }
    virtual void OnCancel() { EndDialog(kIdCancel); }
    virtual void OnSysCommand(unsigned command, long argument) {
        m_platform.DefaultSystemCommand(*this, command, argument);
    }
    virtual void OnPaint() { m_platform.DefaultPaint(*this); }
    // The image shown while the minimized window is dragged; 0 for the toolkit's own.
    virtual int OnQueryDragIcon() { return 0; }
    // Called after a handler (or OK, or Cancel) took a user event: the place to bring
    // the state of menu items up to date with what the handler did.
    virtual void OnHandled() {}
    // A character the user typed into list box id (one UTF-8 character). Lists of
    // either platform do nothing else with typed characters: no search by what was
    // typed lasts from one key to the next.
    virtual void OnCharTyped(int /*id*/, const std::string& /*character*/) {}

    // Delivers one user event. Commands 1 and 2 that have no route of their own go to
    // OnOK and OnCancel. Returns whether a handler took the event.
    bool Dispatch(int id, Notification what);
    // Delivers a character typed into list box id to OnCharTyped.
    void DispatchChar(int id, const std::string& character) {
        OnCharTyped(id, character);
        OnHandled();
    }

    void EndDialog(int result) { m_platform.EndDialog(*this, result); }

protected:
    using Handler = std::function<void()>;
    void Route(int id, Notification what, Handler handler);
    template <class D> void Route(int id, Notification what, void (D::*member)()) {
        D* self = static_cast<D*>(this);
        Route(id, what, [self, member] { (self->*member)(); });
    }

    // The platform's control operations on this dialog.
    void ListReset(int id) { m_platform.ListReset(*this, id); }
    int ListAdd(int id, const std::string& text) { return m_platform.ListAdd(*this, id, text); }
    int ListInsert(int id, int pos, const std::string& text) {
        return m_platform.ListInsert(*this, id, pos, text);
    }
    void ListDelete(int id, int pos) { m_platform.ListDelete(*this, id, pos); }
    int ListFindPrefix(int id, int after, const std::string& prefix) {
        return m_platform.ListFindPrefix(*this, id, after, prefix);
    }
    int ListCount(int id) { return m_platform.ListCount(*this, id); }
    std::string ListText(int id, int pos) { return m_platform.ListText(*this, id, pos); }
    int ListSelection(int id) { return m_platform.ListSelection(*this, id); }
    void ListSelect(int id, int pos) { m_platform.ListSelect(*this, id, pos); }
    void SetText(int id, const std::string& text) { m_platform.SetText(*this, id, text); }
    std::string Text(int id) { return m_platform.Text(*this, id); }
    void LimitText(int id, int maxChars) { m_platform.LimitText(*this, id, maxChars); }
    void SetChecked(int id, bool checked) { m_platform.SetChecked(*this, id, checked); }
    bool IsChecked(int id) { return m_platform.IsChecked(*this, id); }
    void Show(int id, bool visible) { m_platform.Show(*this, id, visible); }
    void SetCaption(const std::string& caption) { m_platform.SetCaption(*this, caption); }
    Answer Message(const std::string& text, Buttons buttons = Buttons::Ok) {
        return m_platform.MessageBox(text, buttons);
    }

private:
    struct Route_ {
        int id;
        Notification what;
        Handler handler;
    };
    Platform& m_platform;
    int m_templateId;
    std::vector<Route_> m_routes;
};

} // namespace quillet
