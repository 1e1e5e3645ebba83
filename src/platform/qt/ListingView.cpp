/*
 * Draws a read-only text with a caret, a selection and a marked line, laying out just the lines in
 * view. SetLines only stores a new source; Apply swaps it in, puts the caret at the top and
 * watches the source's file. A place is a line and a byte column in its UTF-8, and the offsets
 * from DecodeLine tie those bytes to the UTF-16 indexes that Qt lays out. Caret moves by key and
 * mouse go through MoveCaret, which corrects the place, scrolls and repaints. The vertical bar
 * counts pixels or, for very long texts, lines, as ScrollsByPixel decides.
 */
#include "platform/qt/ListingView.h"

#include "records/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quillet {

namespace {

// The length of the well-formed UTF-8 sequence at p (at most avail bytes), or 0 when
// the bytes there are no character: such a byte is drawn as a replacement character
// and counts as one character of its own.
std::size_t SequenceLength(const unsigned char* p, std::size_t avail) {
    return Utf8Length({reinterpret_cast<const char*>(p), avail});
}

// Lines between reports of a long copy.
constexpr int kLinesPerReport = 4096;

} // namespace

ListingView::ListingView(QWidget* parent)
    : QAbstractScrollArea(parent), m_lines(std::make_shared<TextLines>()) {
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_watcher = new QFileSystemWatcher(this);
    // Both signals lead to the same handler, which finds out for itself what changed, so it does
    // no harm when one replacement of the file raises both.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { FollowSource(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { FollowSource(); });
    UpdateScrollBars();
}

ListingView::~ListingView() = default;

// --- The program's lines ---

void ListingView::SetLines(std::shared_ptr<ListingLines> lines) {
    // Null becomes an empty text, so m_lines can be used without a null check after Apply. Until
    // then the old lines stay on show, and a second call before Apply simply replaces the first.
    m_pending = lines ? std::move(lines) : std::make_shared<TextLines>();
    m_resetCaret = true;
}

void ListingView::SetSourceText(const std::string& text) {
    SetLines(std::make_shared<TextLines>(text));
}

std::string ListingView::SourceText() const {
    // Pending lines win over those on show, so a caller reads back what it has just set even
    // before Apply.
    return JoinedText(m_pending ? *m_pending : *m_lines);
}

// Takes over pending lines, if there are any, and starts again at the top. With nothing pending it
// only asks for a repaint, so callers may use it freely before they work with positions.
void ListingView::Apply() {
    if (m_pending) {
        m_lines = std::move(m_pending);
        m_pending.reset();
        // The width measured so far belongs to the old lines, and MeasureLinesInView can only
        // raise it.
        m_contentWidth = 0;
        Watch();
    }
    if (m_resetCaret) {
        m_resetCaret = false;
        m_caret = m_anchor = {};
        m_goalX.reset();
        // The bars get the new range before they go to 0, and the lines are measured after that,
        // because measuring starts at the first line in view.
        UpdateScrollBars();
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        MeasureLinesInView();
        RestartBlink();
    }
    viewport()->update();
}

// Replaces all watched paths with those of the present source. A source with an empty path has no
// file to follow and leaves the watcher empty.
void ListingView::Watch() {
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    const std::string path = m_lines->Path();
    if (path.empty())
        return;
    // The folder tells when another file takes the name.
    const QString file = QString::fromStdString(path);
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo::exists(folder))
        m_watcher->addPath(folder);
    if (QFileInfo::exists(file))
        m_watcher->addPath(file);
}

void ListingView::FollowSource() {
    // A file put in place of the one watched is watched from now on.
    const QString file = QString::fromStdString(m_lines->Path());
    // QFileSystemWatcher drops a file once it is removed or renamed, so the path has to be added
    // again when a new file has that name.
    if (!file.isEmpty() && !m_watcher->files().contains(file) && QFileInfo::exists(file))
        m_watcher->addPath(file);
    if (!m_lines->Check())
        return;
    // The source may have become shorter or its bytes may have changed, so both ends of the
    // selection are brought back to existing characters before anything scrolls or paints with
    // them. Unlike Apply, this keeps the caret and the view where they are as far as possible.
    m_caret = Valid(m_caret);
    m_anchor = Valid(m_anchor);
    UpdateScrollBars();
    MeasureLinesInView();
    viewport()->update();
}

int ListingView::SelectionStart() {
    Apply();
    return static_cast<int>(CharacterOf(*m_lines, std::min(m_caret, m_anchor)));
}

int ListingView::LineFromChar(int pos) {
    Apply();
    // A negative position asks for the line of the caret itself, which need not be the line where
    // the selection starts.
    if (pos < 0)
        return m_caret.line;
    return PlaceOfCharacter(*m_lines, pos).line;
}

void ListingView::SetSelection(int anchor, int caret) {
    Apply();
    // The anchor is set first and MoveCaret is told to extend; without that it would pull the
    // anchor to the caret. The caret may lie before the anchor.
    m_anchor = Valid(PlaceOfCharacter(*m_lines, anchor));
    MoveCaret(Valid(PlaceOfCharacter(*m_lines, caret)), true);
}

void ListingView::SetCaretPlace(LinePlace place) {
    Apply();
    MoveCaret(Valid(place), false);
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
    // The number is not checked against the text: paintEvent compares it with the lines it draws,
    // so one outside the text marks nothing.
    m_markedLine = line;
    viewport()->update();
}

// --- Lines and places ---

int ListingView::LineCount() const {
    // An empty text still counts as one line, which gives the caret a place to stand and keeps the
    // upper bound LineCount() - 1 of the clamps from falling below 0.
    return std::max(1, m_lines->Count());
}

std::string ListingView::LineBytes(int line) const {
    return m_lines->Line(line);
}

LinePlace ListingView::End() const {
    const int last = LineCount() - 1;
    return {last, LineLength(last)};
}

int ListingView::Caret() const {
    return static_cast<int>(CharacterOf(*m_lines, m_caret));
}

int ListingView::Anchor() const {
    return static_cast<int>(CharacterOf(*m_lines, m_anchor));
}

// Turns a line into drawable text and, if asked, fills offsets with the byte where the character
// of each UTF-16 unit begins, then the line's byte length. For "a", a two-byte letter and a
// four-byte character outside the basic plane, the text has 4 units and offsets is 0, 1, 3, 3, 7.
QString ListingView::DecodeLine(int line, std::vector<int>* offsets) const {
    const std::string bytes = LineBytes(line);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t end = bytes.size();
    QString text;
    text.reserve(static_cast<qsizetype>(end));
    if (offsets)
        offsets->clear();
    for (std::size_t at = 0; at < end;) {
        const std::size_t length = SequenceLength(data + at, end - at);
        const auto from = static_cast<int>(at);
        const qsizetype before = text.size();
        // A control character of a damaged record is drawn, not obeyed.
        if (length == 0 || data[at] < 0x20) {
            text += QChar(QChar::ReplacementCharacter);
            // At least one byte is consumed each time, or the loop would stand still on a
            // malformed byte.
            at += length == 0 ? 1 : length;
        } else {
            text += QString::fromUtf8(reinterpret_cast<const char*>(data + at),
                                      static_cast<qsizetype>(length));
            at += length;
        }
        if (offsets)
            offsets->insert(offsets->end(), static_cast<std::size_t>(text.size() - before), from);
    }
    // This last entry makes the end of the line a place of its own and means offsets is not empty
    // even for an empty line; Valid and PlaceAt rely on that.
    if (offsets)
        offsets->push_back(static_cast<int>(end));
    return text;
}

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

// The distance from the start of the line's text, without margin or scrolling. The search finds
// the first unit that starts at the column: with offsets 0, 1, 3, 3, 7, column 3 gives index 2 and
// column 7 gives index 4, the end.
qreal ListingView::XOf(LinePlace place) const {
    std::vector<int> offsets;
    const QString text = DecodeLine(place.line, &offsets);
    QTextLayout layout;
    LayOut(layout, text);
    const auto index =
        std::lower_bound(offsets.begin(), offsets.end(), place.column) - offsets.begin();
    return layout.lineCount() ? layout.lineAt(0).cursorToX(static_cast<int>(index)) : 0;
}

LinePlace ListingView::PlaceAt(int line, qreal x) const {
    std::vector<int> offsets;
    const QString text = DecodeLine(line, &offsets);
    QTextLayout layout;
    LayOut(layout, text);
    int index = 0;
    if (layout.lineCount())
        index = layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    index = std::clamp(index, 0, static_cast<int>(offsets.size()) - 1);
    // The index counts UTF-16 units and is turned back into a byte column here. An index between
    // the two halves of a surrogate pair gives the start of that character, so a character is not
    // split.
    return {line, offsets[static_cast<std::size_t>(index)]};
}

LinePlace ListingView::PlaceAt(const QPoint& point) const {
    const int h = LineHeight();
    // A point above the view counts as its top row, and a point below the last line falls on the
    // last line through the clamp.
    const int y = std::max(point.y(), 0);
    qint64 line = ScrollsByPixel() ? (static_cast<qint64>(verticalScrollBar()->value()) + y) / h
                                   : verticalScrollBar()->value() + y / h;
    line = std::clamp<qint64>(line, 0, LineCount() - 1);
    const qreal x = point.x() + horizontalScrollBar()->value() - Margin();
    return PlaceAt(static_cast<int>(line), x);
}

// Brings a place into the text and back to the start of the character it falls in. With offsets 0,
// 1, 3, column 2 lies inside the second character and becomes 1, while column 3, the end of the
// line, stays.
LinePlace ListingView::Valid(LinePlace place) const {
    place.line = std::clamp(place.line, 0, LineCount() - 1);
    std::vector<int> offsets;
    DecodeLine(place.line, &offsets);
    const int column = std::clamp(place.column, 0, offsets.back());
    const auto it = std::upper_bound(offsets.begin(), offsets.end(), column);
    place.column = it == offsets.begin() ? 0 : *(it - 1);
    return place;
}

LinePlace ListingView::NextPlace(LinePlace place) const {
    const std::string bytes = LineBytes(place.line);
    const auto length = static_cast<int>(bytes.size());
    // The end of a line is followed by the start of the next; at the end of the text the place
    // comes back unchanged.
    if (place.column >= length)
        return place.line + 1 < LineCount() ? LinePlace{place.line + 1, 0} : place;
    const std::size_t step =
        SequenceLength(reinterpret_cast<const unsigned char*>(bytes.data()) + place.column,
                       bytes.size() - static_cast<std::size_t>(place.column));
    // A malformed byte has length 0 but is a character of its own, so the step is at least 1, and
    // the loops in WordPlace move on.
    return {place.line, place.column + static_cast<int>(std::max<std::size_t>(step, 1))};
}

LinePlace ListingView::PreviousPlace(LinePlace place) const {
    if (place.column <= 0)
        return place.line > 0 ? LinePlace{place.line - 1, LineLength(place.line - 1)} : place;
    std::vector<int> offsets;
    DecodeLine(place.line, &offsets);
    // The entry before the first one that reaches the column is the start of the preceding
    // character, also when a surrogate pair has put the same offset in twice.
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), place.column);
    return {place.line, it == offsets.begin() ? 0 : *(it - 1)};
}

// In "add r1, r2", going forward from 0 stops at 4 and then at 8, the starts of the next words.
// Going back from 8 first passes the blank and the comma and then the word, and stops at 4. Since
// line ends count as blanks, both directions cross lines.
LinePlace ListingView::WordPlace(LinePlace place, bool forward) const {
    // The end of a line is its break, a blank between words.
    auto blank = [this](LinePlace at) {
        const std::string bytes = LineBytes(at.line);
        if (at.column >= static_cast<int>(bytes.size()))
            return true;
        const char c = bytes[static_cast<std::size_t>(at.column)];
        return c == ' ' || c == ',' || c == ')' || c == '\t';
    };
    const LinePlace end = End();
    const LinePlace start{};
    if (forward) {
        // Past the rest of this word, then past the blanks after it.
        while (place < end && !blank(place))
            place = NextPlace(place);
        while (place < end && blank(place))
            place = NextPlace(place);
        return place;
    }
    while (start < place && blank(PreviousPlace(place)))
        place = PreviousPlace(place);
    while (start < place && !blank(PreviousPlace(place)))
        place = PreviousPlace(place);
    return place;
}

int ListingView::LineHeight() const {
    // Other methods divide by this height, so it must not be 0.
    return std::max(1, fontMetrics().lineSpacing());
}

bool ListingView::ScrollsByPixel() const {
    // A scroll bar holds an int, so pixels serve only while the whole text stays under half its
    // range. At 16 pixels a line that is up to 67,108,863 lines. The product is taken in 64 bits,
    // as it could overflow an int. Code that reads or sets the vertical bar has to ask this first.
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
    // Counts whole lines only, but at least one, so paging and scrolling still move in a very low
    // view.
    return std::max(1, viewport()->height() / LineHeight());
}

QPoint ListingView::PointOf(int pos) const {
    return PointAt(PlaceOfCharacter(*m_lines, std::max(pos, 0)));
}

QPoint ListingView::PointAt(LinePlace place) const {
    place = Valid(place);
    const int h = LineHeight();
    const qint64 top = ScrollsByPixel()
                           ? static_cast<qint64>(place.line) * h - verticalScrollBar()->value()
                           : static_cast<qint64>(place.line - verticalScrollBar()->value()) * h;
    const int x = qRound(XOf(place)) + Margin() - horizontalScrollBar()->value();
    // The point is at half the line's height, so PlaceAt leads back to the same line rather than
    // to its neighbour. It may lie outside the view.
    return QPoint(x, static_cast<int>(top) + h / 2);
}

QString ListingView::LineText(int line) const {
    return line >= 0 && line < LineCount() ? DecodeLine(line) : QString();
}

QString ListingView::SelectedText() const {
    // Without showWork the copy reports nothing and cannot be stopped, so the result holds a text.
    // Nor does it touch m_copyWork, which is what makes the cast harmless to the object's state.
    return *const_cast<ListingView*>(this)->CopyText(false);
}

std::optional<QString> ListingView::CopyText(bool showWork) {
    const LinePlace from = std::min(m_caret, m_anchor);
    const LinePlace to = std::max(m_caret, m_anchor);
    const int lines = to.line - from.line + 1;
    // A long selection is read line by line from the file: the user sees how far it
    // got and may stop it, which copies nothing.
    const bool reports = showWork && lines > kLinesPerReport;
    if (reports)
        m_copyWork.Begin(window(), tr(kCopyingWork), true);
    // The source's bytes are collected, not the drawn text, so a control character that is shown
    // as a replacement character is copied as it is.
    std::string bytes;
    bool stopped = false;
    for (int line = from.line; line <= to.line; ++line) {
        // The first report comes at the first line: 10000 lines report at 0, 4096 and 8192.
        if (reports && (line - from.line) % kLinesPerReport == 0 &&
            !m_copyWork.Progress(line - from.line, lines)) {
            stopped = true;
            break;
        }
        const std::string text = LineBytes(line);
        const auto begin = static_cast<std::size_t>(line == from.line ? from.column : 0);
        const std::size_t end = line == to.line
                                    ? std::min(static_cast<std::size_t>(to.column), text.size())
                                    : text.size();
        if (begin < end)
            bytes.append(text, begin, end - begin);
        if (line < to.line)
            bytes += '\n';
    }
    // The work is ended on both ways out of the loop, also when the user stopped it.
    if (reports)
        m_copyWork.End();
    if (stopped)
        return std::nullopt;
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// --- Scrolling and the caret ---

void ListingView::UpdateScrollBars() {
    const int h = LineHeight();
    const int height = viewport()->height();
    QScrollBar* vertical = verticalScrollBar();
    if (ScrollsByPixel()) {
        // This fits an int because ScrollsByPixel has just bounded the same product.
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
    horizontal->setRange(0, std::max(0, content - width));
    horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    horizontal->setPageStep(std::max(1, width));
}

void ListingView::MeasureLinesInView() {
    // Only the lines in view are measured: the scrolled width grows as wider lines
    // come into view.
    int widest = m_contentWidth;
    // The extra line is for one that is only partly in view at the bottom.
    const int last = std::min(LineCount(), FirstVisibleLine() + VisibleLines() + 1);
    for (int line = FirstVisibleLine(); line < last; ++line)
        widest = std::max(widest, fontMetrics().horizontalAdvance(DecodeLine(line)));
    if (widest != m_contentWidth) {
        // Stored before the bars are updated: a horizontal bar that appears can shrink the
        // viewport, and resizeEvent then comes back here and must find the new width.
        m_contentWidth = widest;
        UpdateScrollBars();
    }
}

// Sets the caret and makes it visible. Unless extend is set, the anchor follows and the selection
// is gone; unless keepGoalX is set, the column remembered for moves up and down is forgotten.
void ListingView::MoveCaret(LinePlace place, bool extend, bool keepGoalX) {
    m_caret = Valid(place);
    if (!extend)
        m_anchor = m_caret;
    if (!keepGoalX)
        m_goalX.reset();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
}

void ListingView::EnsureCaretVisible() {
    // Vertical scrolling comes first, since it decides which lines are measured, and their width
    // sets the range of the horizontal bar used below.
    ScrollToLine(m_caret.line);
    MeasureLinesInView();
    QScrollBar* bar = horizontalScrollBar();
    const int x = qRound(XOf(m_caret)) + Margin();
    const int width = viewport()->width();
    int value = bar->value();
    // Going past an edge scrolls a quarter of the view further, so typing a few more arrow keys
    // does not scroll each time. With a width of 400, the bar at 300 and the caret at 150, the
    // value becomes 50 and the caret stands 100 pixels inside the view.
    if (x - Margin() < value)
        value = std::max(0, x - width / 4);
    else if (x + Margin() > value + width)
        value = x + Margin() - width + width / 4;
    // A line wider than those measured still lets the caret be seen.
    if (value > bar->maximum())
        bar->setMaximum(value);
    bar->setValue(value);
}

void ListingView::RestartBlink() {
    // The caret shows at once after each move and the half period starts anew, so it does not
    // vanish while it is moving. A flash time of 0 or less stops the timer and leaves the caret
    // steady.
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void ListingView::CopySelection() {
    // With nothing selected the clipboard keeps what it has, as it does when the user stops a long
    // copy.
    if (m_caret == m_anchor)
        return;
    if (const std::optional<QString> text = CopyText(true))
        QApplication::clipboard()->setText(*text);
}

void ListingView::SelectAll() {
    // The places are set directly and not through MoveCaret, which would scroll the view to the
    // end of the text.
    m_anchor = {};
    m_caret = End();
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
    const LinePlace selectFrom = std::min(m_caret, m_anchor);
    const LinePlace selectTo = std::max(m_caret, m_anchor);
    QColor mark = colours.color(QPalette::Highlight);
    // The mark is translucent and filled before the text, so the line stays readable over it.
    mark.setAlpha(60);
    const bool drawCaret = hasFocus() && m_caretShown;

    // The first line may start above the edge, and the loop ends at the bottom of the view, so the
    // cost of painting does not grow with the number of lines.
    int y = -FirstLinePixelOffset();
    for (int line = FirstVisibleLine(); line < LineCount() && y < viewport()->height();
         ++line, y += h) {
        if (line == m_markedLine)
            painter.fillRect(QRect(0, y, width, h), mark);
        std::vector<int> offsets;
        const QString text = DecodeLine(line, &offsets);
        QTextLayout layout;
        LayOut(layout, text);
        auto indexOf = [&](int column) {
            return static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), column) -
                                    offsets.begin());
        };
        QList<QTextLayout::FormatRange> selections;
        if (selectFrom < selectTo && selectFrom.line <= line && line <= selectTo.line) {
            // Lines between the first and last selected ones are selected from index 0 to the end
            // of their text; byte columns matter only on the two outer lines.
            const int from = line == selectFrom.line ? indexOf(selectFrom.column) : 0;
            const int to =
                line == selectTo.line ? indexOf(selectTo.column) : static_cast<int>(text.size());
            QTextLayout::FormatRange range;
            range.start = from;
            range.length = to - from;
            range.format.setBackground(colours.brush(QPalette::Highlight));
            range.format.setForeground(colours.brush(QPalette::HighlightedText));
            if (range.length > 0)
                selections << range;
            // A selected line break shows as a cell after the line's text.
            if (line < selectTo.line) {
                const qreal x = layout.lineCount() ? layout.lineAt(0).naturalTextWidth() : 0;
                painter.fillRect(QRectF(left + x, y, fontMetrics().averageCharWidth(), h),
                                 colours.brush(QPalette::Highlight));
            }
        }
        painter.setPen(colours.color(QPalette::Text));
        layout.draw(&painter, QPointF(left, y), selections);
        if (drawCaret && line == m_caret.line)
            layout.drawCursor(&painter, QPointF(left, y), indexOf(m_caret.column), 1);
    }
}

void ListingView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The range and page step depend on the size of the viewport, and a higher view shows lines
    // that have not been measured yet.
    UpdateScrollBars();
    MeasureLinesInView();
}

void ListingView::scrollContentsBy(int /*dx*/, int dy) {
    // Sideways scrolling brings no new lines into view, so it needs no measuring.
    if (dy != 0)
        MeasureLinesInView();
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
    // Arrow keys on the numeric keypad carry this modifier and would otherwise be passed on as
    // unknown combinations below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool extend = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int line = m_caret.line;
    // Moves up or down towards a remembered x, taken from the caret at the first such move. From x
    // 200 through a line only 50 wide, the caret goes to 50 and then back to 200 on the next long
    // line. Beyond the first or last line it stays on that line.
    auto toLine = [&](int target) {
        target = std::clamp(target, 0, LineCount() - 1);
        if (!m_goalX)
            m_goalX = XOf(m_caret);
        MoveCaret(PlaceAt(target, *m_goalX), extend, true);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        MoveCaret(control ? WordPlace(m_caret, false) : PreviousPlace(m_caret), extend);
        break;
    case Qt::Key_Right:
        MoveCaret(control ? WordPlace(m_caret, true) : NextPlace(m_caret), extend);
        break;
    case Qt::Key_Up:
        // With Control only the view scrolls; the caret stays, even if it goes out of view.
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
        // The bar moves before the caret. The other way round, EnsureCaretVisible would scroll to
        // the caret first and this step would be added on top.
        bar->setValue(bar->value() + (ScrollsByPixel() ? step * LineHeight() : step));
        toLine(line + step);
        break;
    }
    case Qt::Key_Home:
        MoveCaret(control ? LinePlace{} : LinePlace{line, 0}, extend);
        break;
    case Qt::Key_End:
        MoveCaret(control ? End() : LinePlace{line, LineLength(line)}, extend);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        // Returns before the accept below, which is only for keys handled here.
        return;
    }
    event->accept();
}

void ListingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Pending lines are taken over first, so the point is matched against the text that is now
    // current.
    Apply();
    MoveCaret(PlaceAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
    m_selecting = true;
}

void ListingView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    // The anchor stays where the press put it, so the selection grows or shrinks with the pointer.
    MoveCaret(PlaceAt(event->position().toPoint()), true);
}

void ListingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_selecting = false;
    QClipboard* clipboard = QApplication::clipboard();
    // The selection for the middle button: only a short one, which costs nothing.
    if (m_caret != m_anchor && clipboard->supportsSelection() &&
        std::abs(m_caret.line - m_anchor.line) <= kLinesPerReport)
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void ListingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The caret is placed before the signal, so a receiver can ask for the line that was clicked.
    // As m_selecting is not set here, moving the mouse after a double click selects nothing.
    MoveCaret(PlaceAt(event->position().toPoint()), false);
    emit LineDoubleClicked();
}

void ListingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("listingMenu"));
    // The menu lives only while it is open; at other times keyPressEvent handles the keys shown
    // beside its items.
    QAction* copy = menu.addAction(tr("&Copy"), this, [this] { CopySelection(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_caret != m_anchor);
    QAction* all = menu.addAction(tr("Select &All"), this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void ListingView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void ListingView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // paintEvent leaves the caret out without focus, so the timer would only cause idle repaints.
    // The selection is still drawn.
    m_blink.stop();
    viewport()->update();
}

void ListingView::timerEvent(QTimerEvent* event) {
    // Timers other than the caret's are left to the base class.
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
        // The measured width is in pixels of the old font, so it starts again from the lines in
        // view. The new line height changes the vertical range too.
        m_contentWidth = 0;
        UpdateScrollBars();
        MeasureLinesInView();
    }
}

bool ListingView::event(QEvent* event) {
    // Copy and Select All belong to the listing while it has the focus, whatever
    // shortcuts the window has.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            // Accepting the override makes Qt send the key to keyPressEvent as an ordinary key
            // press and not trigger a shortcut.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

} // namespace quillet
