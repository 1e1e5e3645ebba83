#include "platform/qt/Controls.h"

#include "platform/ListOrder.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace quillet {

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QString MarkMnemonic(const QString& text, char letter) {
    QString marked = text;
    marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (letter == 0)
        return marked;
    const QChar wanted = QLatin1Char(letter);
    qsizetype at = text.indexOf(wanted);
    if (at < 0)
        at = text.indexOf(wanted, 0, Qt::CaseInsensitive);
    if (at < 0)
        return marked;
    marked.insert(at + text.left(at).count(QLatin1Char('&')), QLatin1Char('&'));
    return marked;
}

QString ShownText(const QString& marked) {
    QString shown;
    shown.reserve(marked.size());
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (marked[i] == QLatin1Char('&') && i + 1 < marked.size())
            ++i;
        shown += marked[i];
    }
    return shown;
}

ListBox::ListBox(bool sorted, QWidget* parent) : QListWidget(parent), m_sorted(sorted) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void ListBox::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // Qt marks the first entry current when the list takes the focus, selecting none:
    // the first arrow key would then pass it by, and Home would choose nothing. Without
    // a mark, the first key that moves chooses the first entry.
    DropUnselectedCurrent();
    viewport()->update();
}

void ListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}

void ListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    const int width = std::max(2, fontMetrics().height() / 8);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int inset = width / 2;
    painter.drawRect(viewport()->rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

void ListBox::DropUnselectedCurrent() {
    if (currentIndex().isValid() && Selection() < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void ListBox::Reset() {
    clear();
    m_entries.clear();
}

int ListBox::Add(const std::string& text) {
    const int pos = m_sorted ? SortedInsertPosition(m_entries, text) : Count();
    return Insert(pos, text);
}

int ListBox::Insert(int pos, const std::string& text) {
    if (pos == -1)
        pos = Count();
    if (pos < 0 || pos > Count())
        return -1;
    m_entries.insert(m_entries.begin() + pos, text);
    insertItem(pos, ToQt(text));
    // A list without a selection has no current entry either.
    DropUnselectedCurrent();
    return pos;
}

void ListBox::Delete(int pos) {
    if (pos < 0 || pos >= Count())
        return;
    const int selected = Selection();
    m_entries.erase(m_entries.begin() + pos);
    delete takeItem(pos);
    // Qt's view moves the selection to a neighbour when the current entry goes; a list
    // box loses it with the entry and otherwise keeps it where it was.
    const int kept = selected == pos ? -1 : selected > pos ? selected - 1 : selected;
    if (Selection() != kept)
        Select(kept);
}

int ListBox::FindPrefix(int after, const std::string& prefix) const {
    return FindListPrefix(m_entries, after, prefix);
}

std::string ListBox::Text(int pos) const {
    return pos >= 0 && pos < Count() ? m_entries[static_cast<std::size_t>(pos)] : std::string();
}

int ListBox::Selection() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::Select(int pos) {
    if (pos < 0 || pos >= Count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(pos, QItemSelectionModel::ClearAndSelect);
}

void ListBox::keyboardSearch(const QString&) {}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // A character typed without Ctrl, Alt or Meta, other than a blank, is the list's
    // to deliver; the rest (arrows, Home, Space, Ctrl+C) works as in any list.
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = event->text();
    if (!(event->modifiers() & chord) && text.size() == 1 && text[0].isPrint() &&
        !text[0].isSpace()) {
        if (onTyped)
            onTyped(text);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace quillet
