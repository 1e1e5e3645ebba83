#pragma once

#include <QListWidget>
#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace quillet {

// A list box. It keeps its entries' texts as the forms gave them, and a sorted one
// places each new entry by the order all platforms share.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    ListBox(bool sorted, QWidget* parent);

    void Reset();
    int Add(const std::string& text);
    // Inserts at pos, or at the end for -1; returns the position, -1 when pos is
    // outside the list.
    int Insert(int pos, const std::string& text);
    void Delete(int pos);
    int FindPrefix(int after, const std::string& prefix) const;
    int Count() const { return static_cast<int>(m_entries.size()); }
    std::string Text(int pos) const;
    int Selection() const;
    // Selects pos; -1 or a position outside the list selects nothing.
    void Select(int pos);

private:
    bool m_sorted;
    std::vector<std::string> m_entries;
};

// The read-only multi-line listing. Its text is shown with one update however often
// the program sets it while a handler runs. Character positions count in bytes of the
// text as the program set it, where a "\r\n" line break is two characters and one break.
class ListingEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ListingEdit(QWidget* parent);

    // Takes the text; it reaches the screen at the next Apply.
    void SetSourceText(const std::string& text);
    const std::string& SourceText() const { return m_source; }
    // Shows the text last set, when it is not shown yet.
    void Apply();

    // The start of the selection (the caret when nothing is selected).
    int SelectionStart();
    // The line that holds the character at pos; -1 asks for the caret's line.
    int LineFromChar(int pos);

private:
    std::string m_source;
    bool m_pending = false;
};

} // namespace quillet
