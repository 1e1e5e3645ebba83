#pragma once

#include "platform/qt/WorkIndicator.h"
#include "records/ListingLines.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTextLayout;

namespace quillet {

// The read-only multi-line listing. It shows lines that it asks of a ListingLines when
// it draws them, and never holds the whole text: a listing of ten million lines costs
// what the lines in view cost. The user moves a caret with the mouse and the keyboard,
// selects and copies; the caret and the selection are places in the lines (a line and
// a byte offset in its text).
//
// Character positions count in bytes of the text the lines make, where every line but
// the last ends in a "\r\n" break of two characters. They are worked out from the
// lengths of the lines before, when the program asks for one.
//
// The lines of a file are followed as the file changes: another program's appends,
// rewrites, cuts and a file put in its place show at once.
//
// The program's lines reach the screen at the next Apply, with one update however
// often they were set before. Lines set by the program put the caret back at the start,
// also when they are the ones shown.
class ListingView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ListingView(QWidget* parent);
    ~ListingView() override;

    // --- What the program does ---
    // Takes the lines; they reach the screen at the next Apply.
    void SetLines(std::shared_ptr<ListingLines> lines);
    // Takes a text given whole, split at its "\r\n" breaks.
    void SetSourceText(const std::string& text);
    // The whole text of the lines last set, breaks included (read line by line).
    std::string SourceText() const;
    // Shows the lines last set, when they are not shown yet.
    void Apply();
    // The start of the selection (the caret when nothing is selected).
    int SelectionStart();
    // The line that holds the character at pos; -1 asks for the caret's line.
    int LineFromChar(int pos);
    // Selects from anchor to caret (both clamped to the text) and scrolls the caret
    // into view.
    void SetSelection(int anchor, int caret);
    // Puts the caret at place, nothing selected, and scrolls it into view.
    void SetCaretPlace(LinePlace place);
    // Scrolls so that the line is in view; the caret stays where it is.
    void ScrollToLine(int line);
    // Draws the line as the one the program has opened; -1 for none.
    void MarkLine(int line);
    // Looks at the file of the lines again and shows it as it is now.
    void FollowSource();

    // --- What the view shows ---
    int LineCount() const;
    LinePlace CaretPlace() const { return m_caret; }
    LinePlace AnchorPlace() const { return m_anchor; }
    int Caret() const;
    int Anchor() const;
    int MarkedLine() const { return m_markedLine; }
    // The selected text, with "\n" for each line break.
    QString SelectedText() const;
    // The text of line (without its break) as it is drawn.
    QString LineText(int line) const;
    int FirstVisibleLine() const;
    // How many whole lines the view shows at once.
    int VisibleLines() const;
    // Where the character at pos (or place) is drawn, in viewport coordinates: the
    // middle of the left edge of its cell.
    QPoint PointOf(int pos) const;
    QPoint PointAt(LinePlace place) const;
    // The text copying says while it runs long.
    static constexpr const char* kCopyingWork = "Copying the selected lines...";
    // How long copying runs before it shows it is busy and then its progress, in
    // milliseconds; for tests.
    void SetCopyDelays(int busy, int progress) { m_copyWork.SetDelays(busy, progress); }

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
    std::string LineBytes(int line) const;
    int LineLength(int line) const { return static_cast<int>(LineBytes(line).size()); }
    LinePlace End() const;
    // A line's text as drawn, and for each of its UTF-16 positions the byte offset
    // from the line's start (one more entry for the end).
    QString DecodeLine(int line, std::vector<int>* offsets = nullptr) const;
    // A laid-out line, for drawing and for mapping between positions and x.
    void LayOut(QTextLayout& layout, const QString& text) const;
    // x of the place within its line, in text coordinates (0 at the line's start).
    qreal XOf(LinePlace place) const;
    // The place in line nearest to x (text coordinates).
    LinePlace PlaceAt(int line, qreal x) const;
    LinePlace PlaceAt(const QPoint& viewportPoint) const;
    // The place clamped to the lines, at the start of the character it falls in.
    LinePlace Valid(LinePlace place) const;
    LinePlace NextPlace(LinePlace place) const;
    LinePlace PreviousPlace(LinePlace place) const;
    LinePlace WordPlace(LinePlace place, bool forward) const;
    // The selected text, or nothing when the user stopped copying a long selection.
    std::optional<QString> CopyText(bool showWork);

    void Watch();
    void UpdateScrollBars();
    // Widens the scrolled width to the widest line in view.
    void MeasureLinesInView();
    // Moves the caret (and the anchor unless extending), then shows the caret.
    void MoveCaret(LinePlace place, bool extend, bool keepGoalX = false);
    void EnsureCaretVisible();
    void RestartBlink();
    int LineHeight() const;
    int Margin() const { return 2; }
    // Scrolling in pixels while they fit in a scroll bar's range, else in lines.
    bool ScrollsByPixel() const;
    int FirstLinePixelOffset() const;
    void CopySelection();
    void SelectAll();

    std::shared_ptr<ListingLines> m_lines;   // the lines shown
    std::shared_ptr<ListingLines> m_pending; // the program's lines not shown yet
    bool m_resetCaret = false;               // the program set lines since the last Apply
    int m_contentWidth = 0;
    LinePlace m_caret;
    LinePlace m_anchor;
    std::optional<qreal> m_goalX; // where Up and Down keep the caret
    int m_markedLine = -1;
    bool m_selecting = false; // a mouse drag is selecting
    bool m_caretShown = true;
    QBasicTimer m_blink;
    QFileSystemWatcher* m_watcher = nullptr;
    WorkIndicator m_copyWork;
};

} // namespace quillet
