#pragma once

#include "platform/Platform.h"
#include "resources/Resources.h"

#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QMenu;
class QMenuBar;
class QPaintEvent;

namespace quillet {

class QtPlatform;

// Makes the Alt letter of each button it watches click the button at once.
class ImmediateMnemonics : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The object names of what the window builds from the resources: the widget of a
// control ("ctl<id>"), the action of a command ("cmd<id>"), a menu ("menu<id>": the
// menu bar by its menu number, a control's menu by the control's id) and the window of
// a dialog ("dlg<template>").
QString ControlObjectName(int id);
QString CommandObjectName(int command);
QString MenuObjectName(int id);
QString DialogObjectName(int templateId);

// The window of one modal run of a dialog: real widgets built from the dialog's
// template, each named by ControlObjectName, that pass the user's actions to the dialog's routing
// table and nothing else.
class DialogWindow : public QDialog {
    Q_OBJECT
public:
    DialogWindow(QtPlatform& platform, Dialog& dialog, const DialogTemplate& layout,
                 QWidget* parent);

    Dialog& Form() const { return m_dialog; }
    // The control with the id, or nullptr.
    QWidget* Control(int id) const;
    // The area below the menu bar that holds the controls.
    QWidget* Client() const { return m_client; }
    // The radio buttons that check and uncheck one another with the one given.
    QButtonGroup* RadioGroup(int id) const;

    // Runs the modal loop unless the dialog ended already; returns its result.
    int Run();
    // The dialog asked to end: the run ends once the current handler returns.
    void RequestEnd(int result);

    // Runs a handler of the dialog for a user event. Afterwards the listing shows its
    // latest text and, when the handler ended the dialog, the run ends.
    void Invoke(const std::function<void()>& handler);
    // Delivers a user event; returns whether the routing table took it.
    bool Deliver(int id, Notification what);
    // Delivers a character the user typed into list box id.
    void DeliverChar(int id, const QString& text);
    bool InHandler() const { return m_handlerDepth > 0; }

    // While a ProgramChange lives, the window's controls report nothing.
    class ProgramChange {
    public:
        explicit ProgramChange(DialogWindow& window) : m_window(window) {
            ++m_window.m_programChange;
        }
        ~ProgramChange() { --m_window.m_programChange; }
        ProgramChange(const ProgramChange&) = delete;
        ProgramChange& operator=(const ProgramChange&) = delete;

    private:
        DialogWindow& m_window;
    };

    // Shows the latest text of every multi-line edit.
    void ApplyPendingTexts();

    // Qt windows have no system menu: its items are offered by the context menu of the
    // window's background.
    void AppendSystemMenuItem(int command, const QString& text);
    // The menu bar's item with the command, or nullptr.
    QAction* MenuAction(int command) const;
    // Names the item with the command and enables or disables it.
    void SetMenuItem(int command, const QString& text, bool enabled);
    void ShowMenuItem(int command, bool shown);

    // That context menu; nullptr while it has no items.
    QMenu* SystemMenu() const { return m_systemMenu; }

    // Painting: the dialog's paint handler runs inside paintEvent.
    void DefaultPaint();
    void PaintMinimized(const std::function<void(Painter&)>& draw, int iconSize);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu(const MenuTemplate& menu);
    void BuildKeys(const DialogKeys& keys);
    // Tab goes through the controls in reading order; a radio group is one stop.
    void OrderTabStops(const DialogTemplate& layout);
    static void UpdateRadioStop(QButtonGroup* group);
    void FocusFirstTabStop();
    // An arrow key in a radio group: the next button in the direction takes the focus
    // and is checked.
    bool MoveInRadioGroup(QAbstractButton* from, int step);
    // The one action of the window that issues the command, made on first use.
    QAction* CommandAction(int command);
    // The command's action with the item's text, mnemonic and shortcuts.
    QAction* ItemAction(const MenuItem& item);
    // A menu item or key chose the command.
    void IssueCommand(int command);
    void BuildControls(const DialogTemplate& layout);
    // Places the controls in dialog units of the window's present font.
    void LayOutControls();
    // Places each control at its place in the template's size, moved and grown by its
    // share of the room the client area has beyond that size (a window that grows).
    void PlaceGrownControls();
    // Shrinks the window's font, and with it the whole window, until it fits the free
    // area of its screen with its title bar and frame.
    void FitToScreen();
    QWidget* CreateControl(const ControlTemplate& control);
    void FitToText(QWidget* widget, const ControlTemplate& control);
    void ConnectControl(QWidget* widget, const ControlTemplate& control);
    void EndNowIfAsked();

    QtPlatform& m_platform;
    Dialog& m_dialog;
    const DialogTemplate& m_template;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    std::map<int, QWidget*> m_controls;
    // The widget of each of the template's controls, in the template's order.
    std::vector<QWidget*> m_layoutWidgets;
    // A window the user may resize: how its controls take the extra room, their places
    // at the template's size, and that size.
    const DialogGrowth* m_growth = nullptr;
    std::vector<QRect> m_baseRects;
    QSize m_baseClient;
    std::map<int, QButtonGroup*> m_radioGroups;
    QHash<int, QAction*> m_commandActions;
    std::vector<QWidget*> m_tabChain;
    struct BoundKey {
        QKeySequence key;
        int command;
    };
    std::map<QWidget*, std::vector<BoundKey>> m_controlKeys;
    QMenu* m_systemMenu = nullptr;
    ImmediateMnemonics* m_mnemonics = nullptr;
    int m_programChange = 0;
    int m_handlerDepth = 0;
    bool m_running = false;
    bool m_endRequested = false;
    int m_result = kIdCancel;
    QPaintEvent* m_paintEvent = nullptr;
};

} // namespace quillet
