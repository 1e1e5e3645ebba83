#pragma once

#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

namespace quillet {

// The property of a control's widget that holds its mnemonic letter (a QChar, 0 for none).
inline constexpr const char* kMnemonicProperty = "mnemonic";

// The text as a Qt button or menu shows it, with the letter marked as its mnemonic:
// the first occurrence of the letter, else of its other case. An ampersand of the text
// itself stays one. A letter the text lacks marks nothing.
QString MarkMnemonic(const QString& text, char letter);
// The text that a marked text shows: the reverse of MarkMnemonic.
QString ShownText(const QString& marked);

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

    // Receives each character typed into the list, in the order typed. The list itself
    // does nothing with typed characters: no search by what was typed runs on from one
    // key to the next.
    std::function<void(const QString&)> onTyped;
    void keyboardSearch(const QString& search) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A list with the keyboard focus says so by a frame in the highlight colour, also
    // when no entry is current.
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Clears the current entry of a list without a selection: Qt makes an entry current
    // without selecting it, and the first arrow key would then pass it by.
    void DropUnselectedCurrent();

    bool m_sorted;
    std::vector<std::string> m_entries;
};

} // namespace quillet
