/*
 * Draws a read-only text with caret, selection and one marked line, decoding and laying out a line
 * only when it is needed. Positions are byte offsets into the UTF-8 text; a table of line starts
 * turns them into lines, and the offsets from DecodeLine turn them into QTextLayout indexes and
 * back. A new text waits in m_pending until Apply swaps it in, rebuilds the table and sends the
 * caret to the start; painting uses the applied text only. Caret moves by key, mouse or
 * SetSelection go through MoveCaret, which also scrolls and restarts the blinking. The vertical
 * scroll bar counts pixels or, for huge texts, lines, so its value must be read through
 * ScrollsByPixel.
 */
#include "platform/qt/ListingView.h"

#include "records/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cstring>

namespace quillet {

namespace {

// The length of the well-formed UTF-8 sequence at p (at most avail bytes), or 0 when
// the bytes there are no character: such a byte is drawn as a replacement character
// and counts as one character of its own.
std::size_t SequenceLength(const unsigned char* p, std::size_t avail) {
    return Utf8Length({reinterpret_cast<const char*>(p), avail});
}

} // namespace

ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent) {
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Even an empty text needs its one entry in the line table: LineOf and the clamps to
    // LineCount() - 1 rely on there being at least one line.
    Reindex();
}

ListingView::~ListingView() = default;

// --- The program's text ---

void ListingView::SetSourceText(const std::string& text) {
    if (text == SourceText())
        return;
    // The flag outlives a withdrawn change: going from A to B and back to A before Apply leaves
    // nothing pending, yet the caret still returns to the start.
    m_resetCaret = true;
    if (text == m_text) {
        // Back to the text on the screen: nothing to index again.
        m_pending.reset();
        return;
    }
    if (m_pending)
        *m_pending = text;
    else
        m_pending.emplace(text);
}

// The text is indexed before the caret is reset because Reindex sets the scroll ranges. Methods
// that take or return positions for callers run this first, so that their offsets refer to the
// latest text.
void ListingView::Apply() {
    if (m_pending) {
        m_text.swap(*m_pending);
        m_pending.reset();
        Reindex();
    }
    if (m_resetCaret) {
        m_resetCaret = false;
        m_caret = m_anchor = 0;
        m_goalX.reset();
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        RestartBlink();
    }
    viewport()->update();
}

// Finds line feeds first and then looks for lone carriage returns in front of each. "a\r\nb\rc\n"
// gives the starts 0, 3, 5 and 7: a text that ends in a break has an empty last line.
void ListingView::Reindex() {
    m_lineStarts.clear();
    m_lineStarts.push_back(0);
    const char* text = m_text.data();
    const std::size_t size = m_text.size();
    std::size_t pos = 0;
    while (pos < size) {
        const auto* lf = static_cast<const char*>(std::memchr(text + pos, '\n', size - pos));
        const std::size_t lfAt = lf ? static_cast<std::size_t>(lf - text) : size;
        // A carriage return before the line feed ends a line of its own, unless it is
        // the first half of "\r\n".
        for (std::size_t from = pos; from < lfAt;) {
            const auto* cr = static_cast<const char*>(std::memchr(text + from, '\r', lfAt - from));
            if (!cr)
                break;
            const auto crAt = static_cast<std::size_t>(cr - text);
            // Without a line feed lfAt is the text's size, so a carriage return as the very last
            // byte must not be taken for half a pair; the test of lf lets it end a line.
            if (lf && crAt + 1 == lfAt)
                break;
            m_lineStarts.push_back(crAt + 1);
            from = crAt + 1;
        }
        if (!lf)
            break;
        m_lineStarts.push_back(lfAt + 1);
        pos = lfAt + 1;
    }

    // The widest line is chosen by its byte count, so only one line has to be measured in pixels.
    // Another line may be drawn wider; EnsureCaretVisible allows for that.
    m_widestLine = 0;
    std::size_t widest = 0;
    for (int line = 0; line < LineCount(); ++line) {
        const std::size_t length = LineEnd(line) - LineStart(line);
        if (length > widest) {
            widest = length;
            m_widestLine = line;
        }
    }
    m_contentWidth = fontMetrics().horizontalAdvance(DecodeLine(m_widestLine));
    // The old caret and anchor may lie beyond a shorter text, and later lookups index m_text with
    // them.
    m_caret = std::min(m_caret, size);
    m_anchor = std::min(m_anchor, size);
    UpdateScrollBars();
}

// The lower end of the selection as a byte offset, whichever way it was made; without a selection
// it is the caret.
int ListingView::SelectionStart() {
    Apply();
    return static_cast<int>(std::min(m_caret, m_anchor));
}

int ListingView::LineFromChar(int pos) {
    Apply();
    // A negative position asks for the caret's line; one past the end gives the last line.
    if (pos < 0)
        return LineOf(m_caret);
    return LineOf(std::min(static_cast<std::size_t>(pos), m_text.size()));
}

void ListingView::SetSelection(int anchor, int caret) {
    Apply();
    // A position inside a line break or a character goes to where that one starts.
    auto valid = [this](int pos) {
        // The position is first limited to the text, then to the line's end, which moves one
        // between "\r" and "\n" in front of the pair.
        std::size_t at = std::min(static_cast<std::size_t>(std::max(pos, 0)), m_text.size());
        const int line = LineOf(at);
        at = std::min(at, LineEnd(line));
        std::vector<int> offsets;
        DecodeLine(line, &offsets);
        const auto within = static_cast<int>(at - LineStart(line));
        const auto it = std::upper_bound(offsets.begin(), offsets.end(), within);
        return LineStart(line) + static_cast<std::size_t>(it == offsets.begin() ? 0 : *(it - 1));
    };
    // The anchor is set first, and the caret then moves with extend set, since MoveCaret would
    // otherwise pull the anchor along.
    m_anchor = valid(anchor);
    MoveCaret(valid(caret), true);
}

void ListingView::ScrollToLine(int line) {
    Apply();
    line = std::clamp(line, 0, LineCount() - 1);
    const int h = LineHeight();
    QScrollBar* bar = verticalScrollBar();
    if (ScrollsByPixel()) {
        const int top = line * h;
        if (top < bar->value())
            bar->setValue(top);
        else if (top + h > bar->value() + viewport()->height())
            bar->setValue(top + h - viewport()->height());
    } else {
        if (line < bar->value())
            bar->setValue(line);
        else if (line >= bar->value() + VisibleLines())
            bar->setValue(line - VisibleLines() + 1);
    }
}

void ListingView::MarkLine(int line) {
    if (line == m_markedLine)
        return;
    m_markedLine = line;
    viewport()->update();
}

// --- Lines and positions ---

std::size_t ListingView::LineEnd(int line) const {
    if (line + 1 >= LineCount())
        return m_text.size();
    std::size_t end = LineStart(line + 1) - 1;
    // "\r\n" is one break of two characters.
    if (m_text[end] == '\n' && end > LineStart(line) && m_text[end - 1] == '\r')
        --end;
    return end;
}

// A position at a line's start belongs to that line, and one inside a break to the line it ends.
// As the first start is 0, the result is never negative.
int ListingView::LineOf(std::size_t pos) const {
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), pos);
    return static_cast<int>(it - m_lineStarts.begin()) - 1;
}

// Fills offsets with the byte offset, from the line's start, of each UTF-16 unit of the returned
// string. A four-byte character takes two units with the same offset: "a" followed by one gives 0,
// 1, 1, 5.
QString ListingView::DecodeLine(int line, std::vector<int>* offsets) const {
    const std::size_t start = LineStart(line);
    const std::size_t end = LineEnd(line);
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_text.data());
    QString text;
    text.reserve(static_cast<qsizetype>(end - start));
    if (offsets)
        offsets->clear();
    for (std::size_t at = start; at < end;) {
        const std::size_t length = SequenceLength(bytes + at, end - at);
        const auto from = static_cast<int>(at - start);
        const qsizetype before = text.size();
        if (length == 0) {
            text += QChar(QChar::ReplacementCharacter);
            at += 1;
        } else {
            text += QString::fromUtf8(reinterpret_cast<const char*>(bytes + at),
                                      static_cast<qsizetype>(length));
            at += length;
        }
        if (offsets)
            offsets->insert(offsets->end(), static_cast<std::size_t>(text.size() - before), from);
    }
    // The extra entry stands for the place after the last character, so a caret at the line's end
    // has an index and offsets is never empty.
    if (offsets)
        offsets->push_back(static_cast<int>(end - start));
    return text;
}

// Lays the text out as one unwrapped line at the origin. Painting, XOf and PositionAt share this
// setup, so a click lands on the character that was drawn there.
void ListingView::LayOut(QTextLayout& layout, const QString& text) const {
    layout.setText(text);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(static_cast<qreal>(INT_MAX / 4));
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

// The result is measured from the start of the line's text; callers add the margin and take off
// the horizontal scrolling.
qreal ListingView::XOf(std::size_t pos) const {
    const int line = LineOf(pos);
    std::vector<int> offsets;
    const QString text = DecodeLine(line, &offsets);
    QTextLayout layout;
    LayOut(layout, text);
    const auto within = static_cast<int>(pos - LineStart(line));
    // The first of equal offsets is taken, so the caret stands before a character of two UTF-16
    // units and not between its halves.
    const auto index = std::lower_bound(offsets.begin(), offsets.end(), within) - offsets.begin();
    return layout.lineCount() ? layout.lineAt(0).cursorToX(static_cast<int>(index)) : 0;
}

std::size_t ListingView::PositionAt(int line, qreal x) const {
    std::vector<int> offsets;
    const QString text = DecodeLine(line, &offsets);
    QTextLayout layout;
    LayOut(layout, text);
    int index = 0;
    if (layout.lineCount())
        index = layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    // The index has to stay within offsets, whose last entry is the line's end.
    index = std::clamp(index, 0, static_cast<int>(offsets.size()) - 1);
    return LineStart(line) + static_cast<std::size_t>(offsets[static_cast<std::size_t>(index)]);
}

std::size_t ListingView::PositionAt(const QPoint& point) const {
    const int h = LineHeight();
    // A point above the viewport counts as its top row. The sum below is made in 64 bits, and the
    // line is clamped before it is narrowed to int.
    const int y = std::max(point.y(), 0);
    qint64 line = ScrollsByPixel() ? (static_cast<qint64>(verticalScrollBar()->value()) + y) / h
                                   : verticalScrollBar()->value() + y / h;
    line = std::clamp<qint64>(line, 0, LineCount() - 1);
    const qreal x = point.x() + horizontalScrollBar()->value() - Margin();
    return PositionAt(static_cast<int>(line), x);
}

std::size_t ListingView::NextPosition(std::size_t pos) const {
    const int line = LineOf(pos);
    // At a line's end the step crosses the whole break, so "\r\n" takes one key press; at the end
    // of the text the position stays.
    if (pos >= LineEnd(line))
        return line + 1 < LineCount() ? LineStart(line + 1) : pos;
    const std::size_t length = SequenceLength(
        reinterpret_cast<const unsigned char*>(m_text.data()) + pos, LineEnd(line) - pos);
    // A byte that belongs to no character has length 0 and must still move the position by one, or
    // WordPosition would loop forever.
    return pos + std::max<std::size_t>(length, 1);
}

std::size_t ListingView::PreviousPosition(std::size_t pos) const {
    const int line = LineOf(pos);
    // From a line's start the step goes to the end of the line before, in front of its break.
    if (pos <= LineStart(line))
        return line > 0 ? LineEnd(line - 1) : pos;
    std::vector<int> offsets;
    DecodeLine(line, &offsets);
    const auto within = static_cast<int>(pos - LineStart(line));
    // The entry before the first offset that is not less than the position starts the previous
    // character: with offsets 0, 1, 3 and 4, position 3 goes back to 1.
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), within);
    const int previous = it == offsets.begin() ? 0 : *(it - 1);
    return LineStart(line) + static_cast<std::size_t>(previous);
}

// Commas and closing parentheses separate words like blanks do, but an opening one does not. In
// "foo(a, b)" a forward move from 0 stops at 7, the "b", and a backward move from the end stops
// there too.
std::size_t ListingView::WordPosition(std::size_t pos, bool forward) const {
    auto blank = [this](std::size_t at) {
        const char c = m_text[at];
        return c == ' ' || c == ',' || c == ')' || c == '\t' || c == '\r' || c == '\n';
    };
    if (forward) {
        // Past the rest of this word, then past the blanks after it.
        while (pos < m_text.size() && !blank(pos))
            pos = NextPosition(pos);
        while (pos < m_text.size() && blank(pos))
            pos = NextPosition(pos);
        return pos;
    }
    // Going back, the blanks are crossed first and then the word, so the caret stops at the word's
    // first character.
    while (pos > 0 && blank(PreviousPosition(pos)))
        pos = PreviousPosition(pos);
    while (pos > 0 && !blank(PreviousPosition(pos)))
        pos = PreviousPosition(pos);
    return pos;
}

int ListingView::LineHeight() const {
    // Several methods divide by this height, so it must not be 0.
    return std::max(1, fontMetrics().lineSpacing());
}

bool ListingView::ScrollsByPixel() const {
    return static_cast<qint64>(LineCount()) * LineHeight() < INT_MAX / 2;
}

int ListingView::FirstVisibleLine() const {
    const int value = verticalScrollBar()->value();
    return ScrollsByPixel() ? value / LineHeight() : value;
}

int ListingView::FirstLinePixelOffset() const {
    return ScrollsByPixel() ? verticalScrollBar()->value() % LineHeight() : 0;
}

int ListingView::VisibleLines() const {
    // Counts whole lines only, but at least one, so page steps never become 0 in a very low view.
    return std::max(1, viewport()->height() / LineHeight());
}

// Gives viewport coordinates at half the height of the position's line. They can lie outside the
// viewport, as nothing is scrolled.
QPoint ListingView::PointOf(int pos) const {
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(pos, 0)), m_text.size());
    const int line = LineOf(at);
    const int h = LineHeight();
    const qint64 top = ScrollsByPixel()
                           ? static_cast<qint64>(line) * h - verticalScrollBar()->value()
                           : static_cast<qint64>(line - verticalScrollBar()->value()) * h;
    const int x = qRound(XOf(at)) + Margin() - horizontalScrollBar()->value();
    return QPoint(x, static_cast<int>(top) + h / 2);
}

QString ListingView::LineText(int line) const {
    return line >= 0 && line < LineCount() ? DecodeLine(line) : QString();
}

// Each kind of line break becomes a single "\n" in the copy. The bytes are collected first and
// decoded at once, so characters of several bytes stay whole.
QString ListingView::SelectedText() const {
    const std::size_t from = std::min(m_caret, m_anchor);
    const std::size_t to = std::max(m_caret, m_anchor);
    std::string bytes;
    bytes.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        const char c = m_text[i];
        if (c == '\r') {
            bytes += '\n';
            if (i + 1 < to && m_text[i + 1] == '\n')
                ++i;
        } else {
            bytes += c;
        }
    }
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// --- Scrolling and the caret ---

void ListingView::UpdateScrollBars() {
    const int h = LineHeight();
    const int height = viewport()->height();
    QScrollBar* vertical = verticalScrollBar();
    if (ScrollsByPixel()) {
        // The product fits an int because ScrollsByPixel has just checked it in 64 bits.
        const int total = LineCount() * h;
        vertical->setRange(0, std::max(0, total - height));
        vertical->setSingleStep(h);
        vertical->setPageStep(std::max(h, height));
    } else {
        vertical->setRange(0, std::max(0, LineCount() - VisibleLines()));
        vertical->setSingleStep(1);
        vertical->setPageStep(VisibleLines());
    }
    const int width = viewport()->width();
    QScrollBar* horizontal = horizontalScrollBar();
    const int content = m_contentWidth + 2 * Margin() + 2;
    // This also takes back a maximum that EnsureCaretVisible raised for a line wider than the
    // measured one.
    horizontal->setRange(0, std::max(0, content - width));
    horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    horizontal->setPageStep(std::max(1, width));
}

// Without extend the anchor follows the caret, which drops the selection. Vertical moves pass
// keepGoalX to hold their column; other moves forget it.
void ListingView::MoveCaret(std::size_t pos, bool extend, bool keepGoalX) {
    m_caret = std::min(pos, m_text.size());
    if (!extend)
        m_anchor = m_caret;
    if (!keepGoalX)
        m_goalX.reset();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
}

void ListingView::EnsureCaretVisible() {
    ScrollToLine(LineOf(m_caret));
    QScrollBar* bar = horizontalScrollBar();
    const int x = qRound(XOf(m_caret)) + Margin();
    const int width = viewport()->width();
    int value = bar->value();
    // When the caret leaves the view sideways, the view jumps so that about a quarter of its width
    // lies beyond the caret. With width 400, margin 4 and x 1000 the value becomes 704, which puts
    // the caret at 296.
    if (x - Margin() < value)
        value = std::max(0, x - width / 4);
    else if (x + Margin() > value + width)
        value = x + Margin() - width + width / 4;
    // A line wider than the widest by bytes still lets the caret be seen.
    if (value > bar->maximum())
        bar->setMaximum(value);
    bar->setValue(value);
}

void ListingView::RestartBlink() {
    // The caret shows at once after each move, so it can be followed while a key is held down.
    m_caretShown = true;
    // The flash time covers a whole on and off cycle, so the timer runs at half of it. A value of
    // 0 or less leaves the caret steady.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void ListingView::CopySelection() const {
    // An empty selection leaves the clipboard's contents alone.
    if (m_caret != m_anchor)
        QApplication::clipboard()->setText(SelectedText());
}

// MoveCaret is not used here because it would scroll the view to the end of the text.
void ListingView::SelectAll() {
    m_anchor = 0;
    m_caret = m_text.size();
    m_goalX.reset();
    viewport()->update();
}

// --- Events ---

void ListingView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const int h = LineHeight();
    const int width = viewport()->width();
    const qreal left = Margin() - horizontalScrollBar()->value();
    const std::size_t selectFrom = std::min(m_caret, m_anchor);
    const std::size_t selectTo = std::max(m_caret, m_anchor);
    QColor mark = colours.color(QPalette::Highlight);
    mark.setAlpha(60);
    const bool drawCaret = hasFocus() && m_caretShown;
    const int caretLine = LineOf(m_caret);

    // Starts above the top edge when the first line is partly scrolled out, and stops at the first
    // line below the viewport, so the cost depends on the view's height and not on the text's
    // length.
    int y = -FirstLinePixelOffset();
    for (int line = FirstVisibleLine(); line < LineCount() && y < viewport()->height();
         ++line, y += h) {
        if (line == m_markedLine)
            painter.fillRect(QRect(0, y, width, h), mark);
        std::vector<int> offsets;
        const QString text = DecodeLine(line, &offsets);
        QTextLayout layout;
        LayOut(layout, text);
        auto indexOf = [&](std::size_t pos) {
            const auto within = static_cast<int>(pos - LineStart(line));
            return static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), within) -
                                    offsets.begin());
        };
        QList<QTextLayout::FormatRange> selections;
        const std::size_t start = LineStart(line);
        const std::size_t end = LineEnd(line);
        // The comparisons include both ends, so an empty line inside the selection gets in here:
        // its range has length 0, but its line break is still marked.
        if (selectFrom < selectTo && selectFrom <= end && selectTo >= start) {
            const int from = indexOf(std::max(selectFrom, start));
            const int to = indexOf(std::min(selectTo, end));
            QTextLayout::FormatRange range;
            range.start = from;
            range.length = to - from;
            range.format.setBackground(colours.brush(QPalette::Highlight));
            range.format.setForeground(colours.brush(QPalette::HighlightedText));
            if (range.length > 0)
                selections << range;
            // A selected line break shows as a cell after the line's text.
            if (selectTo > end && line + 1 < LineCount()) {
                const qreal x = layout.lineCount() ? layout.lineAt(0).naturalTextWidth() : 0;
                painter.fillRect(QRectF(left + x, y, fontMetrics().averageCharWidth(), h),
                                 colours.brush(QPalette::Highlight));
            }
        }
        painter.setPen(colours.color(QPalette::Text));
        layout.draw(&painter, QPointF(left, y), selections);
        // The caret is drawn last so that neither the selection's background nor the text covers
        // it.
        if (drawCaret && line == caretLine)
            layout.drawCursor(&painter, QPointF(left, y), indexOf(m_caret), 1);
    }
}

void ListingView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges and page steps depend on the viewport's size.
    UpdateScrollBars();
}

void ListingView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    viewport()->update();
}

void ListingView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        CopySelection();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    // Arrow keys on the keypad carry an extra modifier, which is removed so that they work like
    // the others. Combinations with further modifiers, such as Alt, go to the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool extend = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int line = LineOf(m_caret);
    auto toLine = [&](int target) {
        target = std::clamp(target, 0, LineCount() - 1);
        // The column is noted at the first of a run of vertical moves. Going down from a long line
        // through a short one to another long one thus returns the caret to its old x.
        if (!m_goalX)
            m_goalX = XOf(m_caret);
        MoveCaret(PositionAt(target, *m_goalX), extend, true);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        MoveCaret(control ? WordPosition(m_caret, false) : PreviousPosition(m_caret), extend);
        break;
    case Qt::Key_Right:
        MoveCaret(control ? WordPosition(m_caret, true) : NextPosition(m_caret), extend);
        break;
    case Qt::Key_Up:
        // With Control held the view scrolls by a line and the caret stays where it is.
        if (control)
            verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepSub);
        else
            toLine(line - 1);
        break;
    case Qt::Key_Down:
        if (control)
            verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepAdd);
        else
            toLine(line + 1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The page moves with the caret, so the caret keeps its place in the view.
        const int page = std::max(1, VisibleLines() - 1);
        const int step = event->key() == Qt::Key_PageUp ? -page : page;
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + (ScrollsByPixel() ? step * LineHeight() : step));
        toLine(line + step);
        break;
    }
    case Qt::Key_Home:
        MoveCaret(control ? 0 : LineStart(line), extend);
        break;
    case Qt::Key_End:
        MoveCaret(control ? m_text.size() : LineEnd(line), extend);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ListingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A waiting text is put in place before the point is looked up, so the position found belongs
    // to the text the caret then moves in.
    Apply();
    MoveCaret(PositionAt(event->position().toPoint()),
              (event->modifiers() & Qt::ShiftModifier) != 0);
    m_selecting = true;
}

void ListingView::mouseMoveEvent(QMouseEvent* event) {
    // Only a drag that began with a left press in the listing selects. A double click does not set
    // m_selecting, so moving on after one selects nothing.
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    MoveCaret(PositionAt(event->position().toPoint()), true);
}

void ListingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_selecting = false;
    QClipboard* clipboard = QApplication::clipboard();
    // Where the platform has a separate mouse selection, as X11 does, selected text is offered
    // there without an explicit copy; the ordinary clipboard is untouched.
    if (m_caret != m_anchor && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void ListingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The caret is placed before the signal goes out, so a receiver that asks for the caret's line
    // gets the one clicked.
    MoveCaret(PositionAt(event->position().toPoint()), false);
    emit LineDoubleClicked();
}

void ListingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("listingMenu"));
    QAction* copy = menu.addAction(tr("&Copy"), this, [this] { CopySelection(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_caret != m_anchor);
    QAction* all = menu.addAction(tr("Select &All"), this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void ListingView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only with the focus, so its timer starts here and stops in focusOutEvent.
    RestartBlink();
    viewport()->update();
}

void ListingView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    viewport()->update();
}

void ListingView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_blink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    viewport()->update();
}

void ListingView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The line table does not depend on the font, so only the line already chosen as widest is
        // measured again.
        m_contentWidth = fontMetrics().horizontalAdvance(DecodeLine(m_widestLine));
        UpdateScrollBars();
    }
}

bool ListingView::event(QEvent* event) {
    // Copy and Select All belong to the listing while it has the focus, whatever
    // shortcuts the window has.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which
            // keyPressEvent then answers.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

} // namespace quillet
