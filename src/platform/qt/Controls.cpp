#include "platform/qt/Controls.h"

#include "platform/ListOrder.h"

#include <algorithm>

namespace quillet {

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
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

} // namespace quillet
