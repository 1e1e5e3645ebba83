#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QTextLayout;

namespace quillet {

// The read-only multi-line listing. It keeps the text once, as the program set it,
// with an index of where each line starts, and paints only the lines in view, so a
// listing of a million lines shows at once. The user moves a caret with the mouse and
// the keyboard, selects and copies.
//
// Character positions count in bytes of the text as the program set it, where a
// "\r\n" line break is two characters and one break ("\n" and a lone "\r" are one
// break each). The caret never stands inside a break or inside a character.
//
// The program's text reaches the screen at the next Apply, with one update however
// often it was set before. A text set by the program puts the caret back at the start,
// even when it ends up as the text already shown; a text that is shown already is not
// indexed again.
class ListingView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ListingView(QWidget* parent);
    ~ListingView() override;

    // --- What the program does ---
    // Takes the text; it reaches the screen at the next Apply.
    void SetSourceText(const std::string& text);
    const std::string& SourceText() const { return m_pending ? *m_pending : m_text; }
    // Shows the text last set, when it is not shown yet.
    void Apply();
    // The start of the selection (the caret when nothing is selected).
    int SelectionStart();
    // The line that holds the character at pos; -1 asks for the caret's line.
    int LineFromChar(int pos);
    // Selects from anchor to caret (both clamped to the text) and scrolls the caret
    // into view.
    void SetSelection(int anchor, int caret);
    // Scrolls so that the line is in view; the caret stays where it is.
    void ScrollToLine(int line);
    // Draws the line as the one the program has opened; -1 for none.
    void MarkLine(int line);

    // --- What the view shows ---
    int LineCount() const { return static_cast<int>(m_lineStarts.size()); }
    int Caret() const { return static_cast<int>(m_caret); }
    int Anchor() const { return static_cast<int>(m_anchor); }
    int MarkedLine() const { return m_markedLine; }
    // The selected text, with "\n" for each line break.
    QString SelectedText() const;
    // The text of line (without its break) as it is drawn.
    QString LineText(int line) const;
    int FirstVisibleLine() const;
    // How many whole lines the view shows at once.
    int VisibleLines() const;
    // Where the character at pos is drawn, in viewport coordinates: the middle of the
    // left edge of its cell.
    QPoint PointOf(int pos) const;

signals:
    // The user double-clicked a line; the caret stands on it.
    void LineDoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Byte range of a line's text, without its break.
    std::size_t LineStart(int line) const { return m_lineStarts[static_cast<std::size_t>(line)]; }
    std::size_t LineEnd(int line) const;
    int LineOf(std::size_t pos) const;
    // A line's text as drawn, and for each of its UTF-16 positions the byte offset
    // from the line's start (one more entry for the end).
    QString DecodeLine(int line, std::vector<int>* offsets = nullptr) const;
    // A laid-out line, for drawing and for mapping between positions and x.
    void LayOut(QTextLayout& layout, const QString& text) const;
    // x of the position within its line, in text coordinates (0 at the line's start).
    qreal XOf(std::size_t pos) const;
    // The position in line nearest to x (text coordinates).
    std::size_t PositionAt(int line, qreal x) const;
    std::size_t PositionAt(const QPoint& viewportPoint) const;
    std::size_t NextPosition(std::size_t pos) const;
    std::size_t PreviousPosition(std::size_t pos) const;
    std::size_t WordPosition(std::size_t pos, bool forward) const;

    void Reindex();
    void UpdateScrollBars();
    // Moves the caret (and the anchor unless extending), then shows the caret.
    void MoveCaret(std::size_t pos, bool extend, bool keepGoalX = false);
    void EnsureCaretVisible();
    void RestartBlink();
    int LineHeight() const;
    int Margin() const { return 2; }
    // Scrolling in pixels while they fit in a scroll bar's range, else in lines.
    bool ScrollsByPixel() const;
    int FirstLinePixelOffset() const;
    void CopySelection() const;
    void SelectAll();

    std::string m_text;                   // the text shown
    std::optional<std::string> m_pending; // the program's text not shown yet
    bool m_resetCaret = false;            // the program set a text since the last Apply
    std::vector<std::size_t> m_lineStarts{0};
    int m_widestLine = 0; // the line with the most bytes
    int m_contentWidth = 0;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    std::optional<qreal> m_goalX; // where Up and Down keep the caret
    int m_markedLine = -1;
    bool m_selecting = false; // a mouse drag is selecting
    bool m_caretShown = true;
    QBasicTimer m_blink;
};

} // namespace quillet
