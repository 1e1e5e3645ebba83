#include "platform/qt/Controls.h"

#include "platform/ListOrder.h"

#include <QTextBlock>

#include <algorithm>

namespace quillet {

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// The byte offset just past the line break at offset i, or i when none starts there.
// "\r\n", "\n" and a lone "\r" each make one break, as in the shown text.
std::size_t SkipBreak(const std::string& text, std::size_t i) {
    if (i >= text.size())
        return i;
    if (text[i] == '\r')
        return i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
    return text[i] == '\n' ? i + 1 : i;
}

} // namespace

ListBox::ListBox(bool sorted, QWidget* parent) : QListWidget(parent), m_sorted(sorted) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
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

ListingEdit::ListingEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
}

void ListingEdit::SetSourceText(const std::string& text) {
    if (!m_pending && text == m_source)
        return;
    m_source = text;
    m_pending = true;
}

void ListingEdit::Apply() {
    if (!m_pending)
        return;
    m_pending = false;
    setPlainText(ToQt(m_source));
}

int ListingEdit::SelectionStart() {
    Apply();
    const QTextCursor cursor = textCursor();
    const QTextBlock block = document()->findBlock(cursor.selectionStart());
    // Find where the block's line starts in the source text, then add the bytes of the
    // characters before the position within the line.
    std::size_t offset = 0;
    for (int line = 0; line < block.blockNumber() && offset < m_source.size(); ++line) {
        const std::size_t end = m_source.find_first_of("\r\n", offset);
        if (end == std::string::npos) {
            offset = m_source.size();
            break;
        }
        offset = SkipBreak(m_source, end);
    }
    const int column = cursor.selectionStart() - block.position();
    offset += static_cast<std::size_t>(block.text().left(column).toUtf8().size());
    return static_cast<int>(std::min(offset, m_source.size()));
}

int ListingEdit::LineFromChar(int pos) {
    Apply();
    if (pos < 0)
        return textCursor().blockNumber();
    const std::size_t end = std::min(static_cast<std::size_t>(pos), m_source.size());
    int line = 0;
    for (std::size_t i = 0; i < end;) {
        const std::size_t next = SkipBreak(m_source, i);
        if (next == i) {
            ++i;
            continue;
        }
        // A break counts once the whole of it lies before pos.
        if (next > end)
            break;
        ++line;
        i = next;
    }
    return line;
}

} // namespace quillet
