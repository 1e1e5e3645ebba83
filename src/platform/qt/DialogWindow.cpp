#include "platform/qt/DialogWindow.h"

#include "platform/qt/ApplicationIcon.h"
#include "platform/qt/Controls.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/ListingView.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/ScreenPlace.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace quillet {

namespace {

const char* const kIdProperty = "controlId";

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

class IconPainter : public Painter {
public:
    IconPainter(QPainter& painter, int size) : m_painter(painter), m_size(size) {}
    void DrawIcon(int iconId, int x, int y) override {
        if (iconId == kApplicationIcon)
            m_painter.drawPixmap(x, y, ApplicationIconPixmap(m_size));
    }

private:
    QPainter& m_painter;
    int m_size;
};

// The width the group box's title needs beyond the box's present width.
int GroupTitleShortfall(QGroupBox* box) {
    if (box->title().isEmpty())
        return 0;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // Leave as much room after the title as the style leaves before it.
    const int needed = label.right() + 1 + label.left();
    return std::max(0, needed - box->width());
}

// The reading order of the items with the rectangles: rows that no item spans are read
// top to bottom, columns within a row left to right, recursively; items that neither
// cut separates go by their top, then their left edge.
void ReadingOrder(const std::vector<QRect>& rects, std::vector<int> items, std::vector<int>& out) {
    if (items.size() <= 1) {
        out.insert(out.end(), items.begin(), items.end());
        return;
    }
    for (const bool across : {false, true}) {
        auto start = [&](int i) { return across ? rects[i].left() : rects[i].top(); };
        auto end = [&](int i) { return across ? rects[i].right() : rects[i].bottom(); };
        std::stable_sort(items.begin(), items.end(),
                         [&](int a, int b) { return start(a) < start(b); });
        std::vector<std::vector<int>> parts;
        int reach = 0;
        for (int i : items) {
            // Items that merely touch stay together.
            if (parts.empty() || start(i) > reach + 1) {
                parts.emplace_back();
                reach = end(i);
            }
            parts.back().push_back(i);
            reach = std::max(reach, end(i));
        }
        if (parts.size() > 1) {
            for (auto& part : parts)
                ReadingOrder(rects, std::move(part), out);
            return;
        }
    }
    std::stable_sort(items.begin(), items.end(), [&](int a, int b) {
        return std::pair(rects[a].top(), rects[a].left()) <
               std::pair(rects[b].top(), rects[b].left());
    });
    out.insert(out.end(), items.begin(), items.end());
}

QRect TemplateRect(const ControlTemplate& control) {
    return QRect(control.x, control.y, control.width, control.height);
}

} // namespace

void DialogWindow::UpdateRadioStop(QButtonGroup* group) {
    const QList<QAbstractButton*> buttons = group->buttons();
    QAbstractButton* stop = group->checkedButton();
    if (!stop && !buttons.isEmpty())
        stop = buttons.first();
    for (QAbstractButton* button : buttons)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void DialogWindow::OrderTabStops(const DialogTemplate& layout) {
    // One stop per control that Tab reaches, one per radio group, in template units.
    std::vector<QRect> rects;
    std::vector<std::vector<QWidget*>> stops;
    std::vector<QButtonGroup*> groupsDone;
    for (const ControlTemplate& control : layout.controls) {
        QWidget* widget = Control(control.id);
        if (!widget)
            continue;
        if (QButtonGroup* group = RadioGroup(control.id)) {
            if (std::find(groupsDone.begin(), groupsDone.end(), group) != groupsDone.end())
                continue;
            groupsDone.push_back(group);
            // The group stands where its frame stands: the smallest group box around it.
            QRect buttons;
            std::vector<QWidget*> members;
            for (int id : RadioGroupOf(layout, control.id)) {
                for (const ControlTemplate& other : layout.controls)
                    if (other.id == id)
                        buttons = buttons.united(TemplateRect(other));
                members.push_back(Control(id));
            }
            QRect frame = buttons;
            for (const ControlTemplate& other : layout.controls) {
                const QRect box = TemplateRect(other);
                if (other.kind == ControlKind::GroupBox && box.contains(buttons) &&
                    (frame == buttons ||
                     box.width() * box.height() < frame.width() * frame.height()))
                    frame = box;
            }
            rects.push_back(frame);
            stops.push_back(members);
        } else if (control.style & kTabStop) {
            rects.push_back(TemplateRect(control));
            stops.push_back({widget});
        }
    }
    std::vector<int> items(rects.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = static_cast<int>(i);
    std::vector<int> order;
    ReadingOrder(rects, items, order);
    m_tabChain.clear();
    for (int i : order)
        for (QWidget* widget : stops[static_cast<std::size_t>(i)])
            m_tabChain.push_back(widget);
    for (std::size_t i = 1; i < m_tabChain.size(); ++i)
        setTabOrder(m_tabChain[i - 1], m_tabChain[i]);
}

void DialogWindow::FocusFirstTabStop() {
    // Input typed into nowhere is lost: the first control in tab order takes the focus,
    // unless the dialog put it somewhere itself.
    if (focusWidget() && focusWidget() != this)
        return;
    for (QWidget* widget : m_tabChain) {
        if (!widget->isHidden() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool DialogWindow::MoveInRadioGroup(QAbstractButton* from, int step) {
    QButtonGroup* group = from->group();
    if (!group)
        return false;
    const QList<QAbstractButton*> buttons = group->buttons();
    const qsizetype count = buttons.size();
    qsizetype at = buttons.indexOf(from);
    for (qsizetype tries = 1; tries < count; ++tries) {
        at = (at + step + count) % count;
        QAbstractButton* target = buttons[at];
        if (target->isHidden() || !target->isEnabled())
            continue;
        target->setFocus(Qt::OtherFocusReason);
        // Moving onto a radio button chooses it, as a click would.
        if (!target->isChecked())
            target->click();
        return true;
    }
    return true;
}

DialogWindow::DialogWindow(QtPlatform& platform, Dialog& dialog, const DialogTemplate& layout,
                           QWidget* parent)
    : QDialog(parent), m_platform(platform), m_dialog(dialog), m_template(layout) {
    setObjectName(DialogObjectName(layout.id));
    setWindowTitle(ToQt(layout.caption));
    // The program's main window is an ordinary window with an entry of its own in the
    // taskbar, which can be minimized; every other one is a dialog over its owner.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (layout.ownTaskbarEntry)
        flags |= Qt::Window | Qt::WindowMinimizeButtonHint;
    else
        flags |= Qt::Dialog;
    m_growth = FindDialogGrowth(layout.id);
    if (m_growth)
        flags |= Qt::WindowMaximizeButtonHint;
    if (layout.contextHelp)
        flags |= Qt::WindowContextHelpButtonHint;
    setWindowFlags(flags);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // A window that grows is never smaller than its template; any other keeps its size.
    box->setSizeConstraint(m_growth ? QLayout::SetMinimumSize : QLayout::SetFixedSize);
    if (const MenuTemplate* menu = layout.menuId ? FindMenu(layout.menuId) : nullptr) {
        BuildMenu(*menu);
        // The client area keeps the template's size; the window grows by the menu bar.
        box->setMenuBar(m_menuBar);
    }
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    box->addWidget(m_client);
    if (m_growth) {
        m_client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_client->installEventFilter(this);
    }
    BuildControls(layout);
    FitToScreen();
    if (m_growth)
        resize(minimumSizeHint());

    // F1 asks for help in every dialog; what the dialog does not handle itself goes to
    // the program's help.
    auto* help = new QAction(this);
    help->setObjectName(CommandObjectName(kCommandHelp));
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, [this] {
        Invoke([this] {
            if (!m_dialog.Dispatch(kCommandHelp, Notification::Command))
                m_platform.ApplicationHelp(m_dialog);
        });
    });
    addAction(help);

    if (const DialogKeys* keys = FindDialogKeys(layout.id))
        BuildKeys(*keys);
}

void DialogWindow::BuildMenu(const MenuTemplate& menu) {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(MenuObjectName(menu.id));
    m_menuBar->setNativeMenuBar(false);
    for (const MenuPopup& popup : menu.popups) {
        QMenu* sub = m_menuBar->addMenu(MarkMnemonic(ToQt(popup.text), popup.mnemonic));
        for (const MenuItem& item : popup.items) {
            if (item.command == kMenuSeparator)
                sub->addSeparator();
            else
                sub->addAction(ItemAction(item));
        }
    }
}

QAction* DialogWindow::CommandAction(int command) {
    if (QAction* action = m_commandActions.value(command))
        return action;
    auto* action = new QAction(this);
    action->setObjectName(CommandObjectName(command));
    connect(action, &QAction::triggered, this, [this, command] { IssueCommand(command); });
    m_commandActions.insert(command, action);
    return action;
}

QAction* DialogWindow::ItemAction(const MenuItem& item) {
    QAction* action = CommandAction(item.command);
    action->setText(MarkMnemonic(ToQt(item.text), item.mnemonic));
    // The item keeps its mnemonic letter whatever the program names it later.
    action->setProperty(kMnemonicProperty, QChar(QLatin1Char(item.mnemonic)));
    QList<QKeySequence> keys = action->shortcuts();
    for (const std::string& key : item.shortcuts)
        keys << QKeySequence::fromString(ToQt(key), QKeySequence::PortableText);
    action->setShortcuts(keys);
    action->setEnabled(item.enabled);
    action->setVisible(item.shown);
    return action;
}

void DialogWindow::BuildKeys(const DialogKeys& keys) {
    for (const Accelerator& accelerator : keys.accelerators) {
        QAction* action = CommandAction(accelerator.command);
        // An action of no menu needs the window to hear its keys.
        if (!actions().contains(action))
            addAction(action);
        action->setShortcuts(action->shortcuts() << QKeySequence::fromString(
                                 ToQt(accelerator.key), QKeySequence::PortableText));
    }
    for (const ControlKey& key : keys.controlKeys) {
        QWidget* control = Control(key.control);
        if (!control)
            continue;
        m_controlKeys[control].push_back(
            {QKeySequence::fromString(ToQt(key.key), QKeySequence::PortableText), key.command});
        control->installEventFilter(this);
    }
    for (const ControlMenu& controlMenu : keys.controlMenus) {
        QWidget* control = Control(controlMenu.control);
        if (!control)
            continue;
        auto* menu = new QMenu(this);
        menu->setObjectName(MenuObjectName(controlMenu.control));
        for (const MenuItem& item : controlMenu.items)
            menu->addAction(ItemAction(item));
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [menu, control](const QPoint& at) { menu->popup(control->mapToGlobal(at)); });
    }
}

void DialogWindow::IssueCommand(int command) {
    // A key for a control's command acts only while the control could be clicked.
    if (QWidget* control = Control(command))
        if (!control->isVisibleTo(this) || !control->isEnabled())
            return;
    Deliver(command, Notification::Command);
}

QAction* DialogWindow::MenuAction(int command) const {
    return m_commandActions.value(command);
}

void DialogWindow::SetMenuItem(int command, const QString& text, bool enabled) {
    QAction* action = MenuAction(command);
    if (!action)
        return;
    action->setText(MarkMnemonic(text, action->property(kMnemonicProperty).toChar().toLatin1()));
    action->setEnabled(enabled);
}

void DialogWindow::ShowMenuItem(int command, bool shown) {
    if (QAction* action = MenuAction(command))
        action->setVisible(shown);
}

QString ControlObjectName(int id) {
    return QStringLiteral("ctl%1").arg(id);
}

QString CommandObjectName(int command) {
    return QStringLiteral("cmd%1").arg(command);
}

QString MenuObjectName(int id) {
    return QStringLiteral("menu%1").arg(id);
}

QString DialogObjectName(int templateId) {
    return QStringLiteral("dlg%1").arg(templateId);
}

void DialogWindow::BuildControls(const DialogTemplate& layout) {
    m_mnemonics = new ImmediateMnemonics(this);
    int index = 0;
    for (const ControlTemplate& control : layout.controls) {
        QWidget* widget = CreateControl(control);
        widget->setObjectName(control.id == kIdStatic ? QStringLiteral("static%1").arg(index)
                                                      : ControlObjectName(control.id));
        widget->setProperty(kIdProperty, control.id);
        widget->setProperty(kMnemonicProperty, QChar(QLatin1Char(control.mnemonic)));
        m_layoutWidgets.push_back(widget);
        if (control.id != kIdStatic)
            m_controls[control.id] = widget;
        ConnectControl(widget, control);
        ++index;
    }

    // Radio buttons check and uncheck one another within each run of them.
    for (const ControlTemplate& control : layout.controls) {
        if (control.kind != ControlKind::RadioButton || m_radioGroups.count(control.id))
            continue;
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (int id : RadioGroupOf(layout, control.id)) {
            auto* radio = qobject_cast<QRadioButton*>(Control(id));
            if (!radio)
                continue;
            radio->setAutoExclusive(false);
            group->addButton(radio);
            m_radioGroups[id] = group;
            radio->installEventFilter(this);
        }
        // The group is one tab stop: its checked button, or its first.
        connect(group, &QButtonGroup::buttonToggled, this, [group] { UpdateRadioStop(group); });
        UpdateRadioStop(group);
    }
    OrderTabStops(layout);

    // Group boxes frame the controls drawn over them and must not take their clicks.
    for (auto* group : m_client->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        group->lower();
    LayOutControls();
}

void DialogWindow::LayOutControls() {
    const DialogUnits units(font());
    QRect extent(0, 0, units.X(m_template.width), units.Y(m_template.height));
    m_baseRects.clear();
    for (std::size_t i = 0; i < m_layoutWidgets.size(); ++i) {
        const ControlTemplate& control = m_template.controls[i];
        QWidget* widget = m_layoutWidgets[i];
        widget->setGeometry(units.Rect(control.x, control.y, control.width, control.height));
        FitToText(widget, control);
        m_baseRects.push_back(widget->geometry());
        extent = extent.united(widget->geometry());
    }
    // A control widened for its text may reach past the template's edge: grow the
    // client area so that it keeps a margin there.
    const int width = std::max(units.X(m_template.width), extent.right() + 1 + units.X(3));
    const int height = std::max(units.Y(m_template.height), extent.bottom() + 1 + units.Y(3));
    m_baseClient = QSize(width, height);
    if (!m_growth) {
        m_client->setFixedSize(m_baseClient);
        return;
    }
    m_client->setMinimumSize(m_baseClient);
    PlaceGrownControls();
}

void DialogWindow::PlaceGrownControls() {
    if (!m_growth || m_baseRects.size() != m_layoutWidgets.size())
        return;
    const int extraWidth = std::max(0, m_client->width() - m_baseClient.width());
    const int extraHeight = std::max(0, m_client->height() - m_baseClient.height());
    for (std::size_t i = 0; i < m_layoutWidgets.size(); ++i) {
        const ControlTemplate& control = m_template.controls[i];
        QRect rect = m_baseRects[i];
        for (const ControlGrowth& growth : m_growth->controls) {
            const bool same = growth.control == kIdStatic
                                  ? control.id == kIdStatic && control.text == growth.text
                                  : control.id == growth.control;
            if (!same)
                continue;
            // Edges are rounded, not sizes, so that neighbours keep their gaps.
            const int left = rect.left() + qRound(growth.moveX * extraWidth);
            const int top = rect.top() + qRound(growth.moveY * extraHeight);
            const int right = rect.right() + qRound((growth.moveX + growth.growX) * extraWidth);
            const int bottom = rect.bottom() + qRound((growth.moveY + growth.growY) * extraHeight);
            rect = QRect(QPoint(left, top), QPoint(right, bottom));
            break;
        }
        m_layoutWidgets[i]->setGeometry(rect);
    }
}

void DialogWindow::FitToScreen() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // Room for the title bar and the frame that the window manager adds.
    const QSize room = screen->availableGeometry().size() - FrameAllowance();
    // Dialog units follow the font: a smaller font shrinks the whole window evenly, so
    // that the layout stays that of the template, captions fitting their controls.
    constexpr qreal kSmallestPoints = 6;
    QFont smaller = font();
    for (int step = 0; step < 40; ++step) {
        const int menu =
            m_menuBar ? std::max(0, m_menuBar->heightForWidth(m_baseClient.width())) : 0;
        const QSize need(m_baseClient.width(), m_baseClient.height() + menu);
        if (need.width() <= room.width() && need.height() <= room.height())
            return;
        const qreal points = smaller.pointSizeF();
        if (points <= kSmallestPoints)
            return;
        const qreal scale =
            std::min(qreal(room.width()) / need.width(), qreal(room.height()) / need.height());
        smaller.setPointSizeF(std::max(kSmallestPoints, std::min(points - 0.25, points * scale)));
        setFont(smaller);
        LayOutControls();
    }
}

QWidget* DialogWindow::CreateControl(const ControlTemplate& control) {
    const QString text = ToQt(control.text);
    const unsigned style = control.style;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(MarkMnemonic(text, control.mnemonic), m_client);
        button->setDefault(control.kind == ControlKind::DefaultPushButton);
        widget = button;
        break;
    }
    case ControlKind::CheckBox:
        widget = new QCheckBox(MarkMnemonic(text, control.mnemonic), m_client);
        break;
    case ControlKind::RadioButton:
        widget = new QRadioButton(MarkMnemonic(text, control.mnemonic), m_client);
        break;
    case ControlKind::ListBox: {
        auto* list = new ListBox((style & kSorted) != 0, m_client);
        list->setVerticalScrollBarPolicy((style & kVScroll) ? Qt::ScrollBarAsNeeded
                                                            : Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy((style & kHScroll) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
        if (!(style & kBorder))
            list->setFrameShape(QFrame::NoFrame);
        widget = list;
        break;
    }
    case ControlKind::Edit:
        if (style & kMultiLine) {
            // The only multi-line edit is the read-only listing: a view that keeps its
            // text once and draws the lines in view.
            auto* edit = new ListingView(m_client);
            edit->setVerticalScrollBarPolicy((style & kVScroll) ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy((style & kHScroll) ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAlwaysOff);
            if (!(style & kBorder))
                edit->setFrameShape(QFrame::NoFrame);
            edit->SetSourceText(control.text);
            edit->Apply();
            widget = edit;
        } else {
            auto* edit = new QLineEdit(text, m_client);
            edit->setReadOnly((style & kReadOnly) != 0);
            edit->setFrame((style & kBorder) != 0);
            widget = edit;
        }
        break;
    case ControlKind::Static: {
        auto* label = new QLabel(m_client);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        Qt::Alignment align = Qt::AlignLeft;
        if (style & kCentred)
            align = Qt::AlignHCenter;
        else if (style & kRightAligned)
            align = Qt::AlignRight;
        label->setAlignment(align | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlKind::GroupBox:
        widget = new QGroupBox(text, m_client);
        break;
    case ControlKind::Icon: {
        auto* label = new QLabel(m_client);
        if (control.text == std::to_string(kApplicationIcon)) {
            const int size = m_client->style()->pixelMetric(QStyle::PM_LargeIconSize);
            label->setPixmap(ApplicationIconPixmap(size));
        }
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    }

    const bool focusable = control.kind != ControlKind::Static &&
                           control.kind != ControlKind::GroupBox &&
                           control.kind != ControlKind::Icon;
    if (focusable)
        widget->setFocusPolicy((style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    return widget;
}

void DialogWindow::FitToText(QWidget* widget, const ControlTemplate& control) {
    // Never clip a caption: a control narrower than its text's needs grows, to the
    // left for right-aligned text, to both sides for centred text, else to the right.
    int shortfall = 0;
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        shortfall = GroupTitleShortfall(group);
    else if (qobject_cast<QAbstractButton*>(widget) ||
             (qobject_cast<QLabel*>(widget) && !control.text.empty() &&
              control.kind == ControlKind::Static))
        shortfall = std::max(0, widget->sizeHint().width() - widget->width());
    if (shortfall == 0)
        return;
    QRect rect = widget->geometry();
    if (control.style & kRightAligned)
        rect.setLeft(rect.left() - shortfall);
    else if (control.style & kCentred) {
        rect.setLeft(rect.left() - shortfall / 2);
        rect.setRight(rect.right() + (shortfall - shortfall / 2));
    } else
        rect.setRight(rect.right() + shortfall);
    if (rect.left() < 0)
        rect.moveLeft(0);
    widget->setGeometry(rect);
}

void DialogWindow::ConnectControl(QWidget* widget, const ControlTemplate& control) {
    const int id = control.id;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A check box or radio button has already changed its state when it reports.
        connect(button, &QAbstractButton::clicked, this,
                [this, id] { Deliver(id, Notification::Command); });
        button->installEventFilter(m_mnemonics);
    } else if (auto* list = qobject_cast<ListBox*>(widget)) {
        list->onTyped = [this, id](const QString& text) { DeliverChar(id, text); };
        if (control.style & kNotify) {
            connect(list, &QListWidget::itemSelectionChanged, this,
                    [this, id] { Deliver(id, Notification::SelectionChanged); });
            list->installEventFilter(this);
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // Only the user's edits: a text put by the program is no edit.
        connect(line, &QLineEdit::textEdited, this,
                [this, id] { Deliver(id, Notification::EditChanged); });
        line->installEventFilter(this);
    } else if (auto* listing = qobject_cast<ListingView*>(widget)) {
        connect(listing, &ListingView::LineDoubleClicked, this,
                [this, id] { Deliver(id, Notification::DoubleClicked); });
        listing->installEventFilter(this);
    }
}

QWidget* DialogWindow::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QButtonGroup* DialogWindow::RadioGroup(int id) const {
    const auto it = m_radioGroups.find(id);
    return it == m_radioGroups.end() ? nullptr : it->second;
}

int DialogWindow::Run() {
    ApplyPendingTexts();
    if (m_endRequested)
        return m_result;
    FocusFirstTabStop();
    m_running = true;
    if (m_template.ownTaskbarEntry) {
        // A window that grows opens where the user left it, at the size it had; the
        // first time, in the middle of the screen with its title bar on it.
        const QByteArray place = m_growth ? m_platform.WindowPlace(m_template.id) : QByteArray();
        if (place.isEmpty() || !restoreGeometry(place))
            CentreIn(this, FreeArea(this));
        // The main window runs its own loop without being modal: a modal window is
        // one the desktop may keep out of its taskbar and window list.
        setWindowModality(Qt::NonModal);
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        show();
        KeepFrameOnScreen(this);
        if (isVisible())
            loop.exec(QEventLoop::DialogExec);
        if (m_growth)
            m_platform.StoreWindowPlace(m_template.id, saveGeometry());
    } else {
        exec();
    }
    m_running = false;
    return m_result;
}

void DialogWindow::RequestEnd(int result) {
    if (m_endRequested)
        return;
    m_endRequested = true;
    m_result = result;
    if (!InHandler())
        EndNowIfAsked();
}

void DialogWindow::EndNowIfAsked() {
    if (m_endRequested && m_running && isVisible())
        done(m_result);
}

void DialogWindow::Invoke(const std::function<void()>& handler) {
    ++m_handlerDepth;
    handler();
    --m_handlerDepth;
    if (m_handlerDepth == 0) {
        ApplyPendingTexts();
        EndNowIfAsked();
    }
}

bool DialogWindow::Deliver(int id, Notification what) {
    // While long work runs, only its progress window takes input.
    if (m_programChange > 0 || m_endRequested || m_platform.Working())
        return false;
    bool handled = false;
    Invoke([&] { handled = m_dialog.Dispatch(id, what); });
    return handled;
}

void DialogWindow::DeliverChar(int id, const QString& text) {
    if (m_programChange > 0 || m_endRequested || m_platform.Working())
        return;
    const std::string character = text.toStdString();
    Invoke([&] { m_dialog.DispatchChar(id, character); });
}

void DialogWindow::ApplyPendingTexts() {
    for (auto* edit : m_client->findChildren<ListingView*>(Qt::FindDirectChildrenOnly)) {
        ProgramChange change(*this);
        edit->Apply();
    }
}

void DialogWindow::AppendSystemMenuItem(int command, const QString& text) {
    if (!m_systemMenu) {
        m_systemMenu = new QMenu(this);
        m_systemMenu->setObjectName(QStringLiteral("systemMenu"));
    } else {
        m_systemMenu->addSeparator();
    }
    QAction* action = m_systemMenu->addAction(text);
    action->setObjectName(QStringLiteral("sys%1").arg(command));
    const auto id = static_cast<unsigned>(command);
    connect(action, &QAction::triggered, this,
            [this, id] { Invoke([this, id] { m_dialog.OnSysCommand(id, 0); }); });
}

void DialogWindow::DefaultPaint() {
    if (m_paintEvent)
        QDialog::paintEvent(m_paintEvent);
}

void DialogWindow::PaintMinimized(const std::function<void(Painter&)>& draw, int iconSize) {
    if (!m_paintEvent) {
        // Painting happens only when Qt asks for it.
        update();
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The dialog draws in client coordinates, below the menu bar.
    painter.translate(m_client->pos());
    IconPainter icons(painter, iconSize);
    draw(icons);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const DialogKeys* keys = FindDialogKeys(m_template.id);
    if (plain && keys && !keys->enterAndEscapeEnd && (enter || event->key() == Qt::Key_Escape)) {
        // Enter on a check box or radio button is its click, as Space is; anywhere
        // else the two keys do nothing here (a focused push button takes Enter itself).
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (enter && button && button->isCheckable())
            button->click();
        event->accept();
        return;
    }
    if (plain && enter) {
        // A focused push button takes Enter itself; anywhere else it is command 1.
        Deliver(kIdOk, Notification::Command);
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        Deliver(kIdCancel, Notification::Command);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    if (!m_running || m_endRequested) {
        event->accept();
        return;
    }
    // The close box is command 2: the dialog decides whether it closes.
    Deliver(kIdCancel, Notification::Command);
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

void DialogWindow::reject() {
    Deliver(kIdCancel, Notification::Command);
}

void DialogWindow::accept() {
    Deliver(kIdOk, Notification::Command);
}

void DialogWindow::paintEvent(QPaintEvent* event) {
    m_paintEvent = event;
    m_dialog.OnPaint();
    m_paintEvent = nullptr;
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Only the background offers the menu: a list or an edit under the pointer does
    // not, whether or not it has a menu of its own.
    QWidget* under = childAt(event->pos());
    const bool background = !under || under == m_client || qobject_cast<QGroupBox*>(under) ||
                            qobject_cast<QLabel*>(under);
    if (!m_systemMenu || !background) {
        QDialog::contextMenuEvent(event);
        return;
    }
    m_systemMenu->popup(event->globalPos());
}

bool DialogWindow::event(QEvent* event) {
    if (event->type() == QEvent::EnterWhatsThisMode) {
        // The title bar's help button asks for the program's help.
        QWhatsThis::leaveWhatsThisMode();
        QMetaObject::invokeMethod(
            this,
            [this] {
                Invoke([this] {
                    if (!m_dialog.Dispatch(kCommandHelp, Notification::Command))
                        m_platform.ApplicationHelp(m_dialog);
                });
            },
            Qt::QueuedConnection);
        return true;
    }
    return QDialog::event(event);
}

bool ImmediateMnemonics::eventFilter(QObject* watched, QEvent* event) {
    // A button's Alt letter clicks it at once and leaves the focus where it is. Qt would
    // move the focus onto a check box or radio button and report the click a tenth of a
    // second later, after keys typed in the meantime: Alt+P then Ctrl+Return would
    // store the assessment chosen before.
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (event->type() == QEvent::Shortcut && button &&
        !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize) {
        PlaceGrownControls();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* radio = qobject_cast<QRadioButton*>(watched);
        if (radio && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
                return MoveInRadioGroup(radio, -1);
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
                return MoveInRadioGroup(radio, +1);
        }
        const QKeySequence pressed(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        const auto bound = m_controlKeys.find(static_cast<QWidget*>(watched));
        if (bound != m_controlKeys.end()) {
            for (const auto& [sequence, command] : bound->second) {
                if (sequence == pressed) {
                    Deliver(command, Notification::Command);
                    return true;
                }
            }
        }
        // Return in a list is no command to close the window.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && qobject_cast<ListBox*>(watched) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            return true;
    }
    if (event->type() == QEvent::FocusIn) {
        const QVariant id = watched->property(kIdProperty);
        if (id.isValid())
            Deliver(id.toInt(), Notification::FocusReceived);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillet
