/*
 * Builds the window that shows a set's summary: counts at the top, bar charts in a scrolling area
 * below them, and tabbed lists under a splitter. SetContent is the one way in for data; it keeps a
 * copy, hands the charts to SummaryCharts and rebuilds the list pages. SummaryCharts measures and
 * paints with the same grid arithmetic, so its height and its drawing must change together. A
 * click or the Enter key in a list leads to Activate, which checks the row against the kept copy
 * and calls the owner's callback from the event loop.
 */
#include "platform/qt/SummaryWindow.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

namespace {
// The length is passed along, so the text need not end at its first zero byte.
QString ToQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

// --- Charts ---

SummaryCharts::SummaryCharts(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("summaryCharts"));
    // The height depends on how many charts fit side by side, hence a policy with height for
    // width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The class chart goes first, the parameter charts follow in their given order. New charts can
// change the height without any resize event, so the minimum height is set here as well as in
// resizeEvent.
void SummaryCharts::SetCharts(const SummaryChart& classes,
                              const std::vector<SummaryChart>& parameters) {
    m_charts.clear();
    m_charts.push_back(classes);
    m_charts.insert(m_charts.end(), parameters.begin(), parameters.end());
    updateGeometry();
    setMinimumHeight(heightForWidth(width()));
    update();
}

// The least width of a column, used to count columns; paintEvent stretches the columns over the
// width left, and a single column may be narrower than this.
int SummaryCharts::ChartWidth() const {
    return fontMetrics().averageCharWidth() * 40;
}

// Two lines for the title, a line and a third for each bar, half a line below. With a line of 15
// pixels and 3 bars: 30 + 3 * 20 + 7 = 97. An empty chart counts as one bar, which leaves room for
// its "no values" text.
int SummaryCharts::ChartHeight(const SummaryChart& chart) const {
    const int line = fontMetrics().height();
    const auto bars = static_cast<int>(std::max<std::size_t>(chart.bars.size(), 1));
    return line * 2 + bars * (line + line / 3) + line / 2;
}

// Each column takes a chart and the gap after it, and one more gap stands at the left edge. With
// charts of 280 and a gap of 15, a width of 605 gives 590 / 295 = 2 columns, 604 only 1. A row is
// as high as its tallest chart; there is always at least one column, so the loop advances.
int SummaryCharts::heightForWidth(int width) const {
    const int gap = fontMetrics().height();
    const int columns = std::max(1, (width - gap) / (ChartWidth() + gap));
    int height = gap;
    for (std::size_t first = 0; first < m_charts.size();
         first += static_cast<std::size_t>(columns)) {
        int row = 0;
        for (std::size_t c = first; c < std::min(m_charts.size(), first + columns); ++c)
            row = std::max(row, ChartHeight(m_charts[c]));
        height += row + gap;
    }
    return height;
}

// Exactly two columns: two charts and the three gaps around them.
QSize SummaryCharts::sizeHint() const {
    const int gap = fontMetrics().height();
    const int width = 2 * ChartWidth() + 3 * gap;
    return {width, heightForWidth(width)};
}

// The scroll area fits this widget to its viewport but not below its minimum size, so the minimum
// makes it scroll instead of cutting off the lower charts.
void SummaryCharts::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setMinimumHeight(heightForWidth(width()));
}

void SummaryCharts::DrawChart(QPainter& painter, const QRect& box,
                              const SummaryChart& chart) const {
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    painter.setPen(palette().color(QPalette::Mid));
    // A one pixel pen draws the right and bottom edges just outside the rectangle given, so it is
    // shrunk by one to stay in the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect title(box.left() + line / 2, box.top() + line / 3, box.width() - line, line);
    painter.drawText(
        title, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(bold).elidedText(ToQt(chart.title), Qt::ElideRight, title.width()));
    painter.setFont(font());

    if (chart.bars.empty()) {
        painter.drawText(QRect(title.left(), title.bottom() + line / 2, title.width(), line),
                         Qt::AlignLeft | Qt::AlignVCenter, tr("no values"));
        return;
    }
    // Starting at 1 keeps the division below valid when all values are zero.
    std::int64_t most = 1;
    for (const SummaryBar& bar : chart.bars)
        most = std::max(most, bar.value);
    int labelWidth = 0;
    for (const SummaryBar& bar : chart.bars)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(ToQt(bar.label)));
    // Long labels get at most two fifths of the box and are elided, so that bars keep some room.
    labelWidth = std::min(labelWidth, box.width() * 2 / 5);
    // Room for the largest number is set aside to the right of the longest bar, since each number
    // is drawn after the end of its bar.
    const int numberWidth = metrics.horizontalAdvance(QString::number(most)) + line / 2;
    const int barLeft = box.left() + line / 2 + labelWidth + line / 2;
    const int barSpace = std::max(1, box.right() - line / 2 - numberWidth - barLeft);

    int y = title.bottom() + line / 2;
    const QColor fill = palette().color(QPalette::Highlight);
    for (const SummaryBar& bar : chart.bars) {
        const QRect label(box.left() + line / 2, y, labelWidth, line);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         metrics.elidedText(ToQt(bar.label), Qt::ElideRight, labelWidth));
        // Lengths are relative to the chart's own largest value: with a space of 200 and a largest
        // value of 20, a value of 5 gives 50. A fraction below one pixel is cut to 0; then only
        // the number is drawn.
        const int length =
            static_cast<int>(static_cast<double>(barSpace) * static_cast<double>(bar.value) /
                             static_cast<double>(most));
        if (length > 0)
            painter.fillRect(QRect(barLeft, y + line / 6, length, line - line / 3), fill);
        painter.drawText(QRect(barLeft + length + line / 4, y, numberWidth, line),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(bar.value));
        y += line + line / 3;
    }
}

void SummaryCharts::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const int gap = fontMetrics().height();
    const int columns = std::max(1, (width() - gap) / (ChartWidth() + gap));
    // The columns share the full width: 800 with a gap of 15 and 2 columns gives 785 / 2 - 15 =
    // 377 for each chart.
    const int chartWidth = (width() - gap) / columns - gap;
    int top = gap;
    for (std::size_t first = 0; first < m_charts.size();
         first += static_cast<std::size_t>(columns)) {
        int row = 0;
        for (std::size_t c = first; c < std::min(m_charts.size(), first + columns); ++c) {
            const int column = static_cast<int>(c - first);
            const QRect box(gap + column * (chartWidth + gap), top, chartWidth,
                            ChartHeight(m_charts[c]));
            DrawChart(painter, box, m_charts[c]);
            row = std::max(row, box.height());
        }
        top += row + gap;
    }
}

// --- Lists ---

void SummaryListView::keyPressEvent(QKeyEvent* event) {
    // The key is consumed here; without a current row it goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        emit LineActivated(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// --- The window ---

SummaryWindow::SummaryWindow(QWidget* owner, std::function<void(int, int)> activate)
    : QWidget(owner, Qt::Window), m_activate(std::move(activate)) {
    setObjectName(QStringLiteral("summary"));
    // Closing destroys the window, so a QPointer to it, the type QtPlatform holds, turns null.
    setAttribute(Qt::WA_DeleteOnClose);

    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("summaryCounts"));
    m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long lines wrap, so that the window may be narrow beside the main window.
    m_counts->setWordWrap(true);
    // Created without a parent; the scroll area takes ownership in setWidget.
    m_charts = new SummaryCharts;
    auto* chartArea = new QScrollArea;
    chartArea->setWidget(m_charts);
    chartArea->setWidgetResizable(true);
    m_lists = new QTabWidget;
    m_lists->setObjectName(QStringLiteral("summaryLists"));

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(chartArea);
    splitter->addWidget(m_lists);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // The splitter scales these sizes to the space it has, so only their ratio counts.
    splitter->setSizes({3000, 2000}); // three fifths for the charts

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_counts);
    layout->addWidget(splitter, 1);

    const QFontMetrics metrics = fontMetrics();
    resize(metrics.averageCharWidth() * 110, metrics.height() * 48);

    // Escape and Ctrl+W close it, as they close a document window.
    for (const char* key : {"Escape", "Ctrl+W"})
        new QShortcut(QKeySequence::fromString(QString::fromLatin1(key)), this, this,
                      &QWidget::close, Qt::WindowShortcut);
}

int SummaryWindow::NarrowestWidth() const {
    return std::max(fontMetrics().averageCharWidth() * 48, minimumSizeHint().width());
}

// May be called again while the window is open: all list pages are replaced, and the tab chosen
// before is selected again if its index still exists.
void SummaryWindow::SetContent(const SummaryContent& content) {
    m_content = content;
    setWindowTitle(ToQt(content.caption));
    QStringList counts;
    for (const std::string& line : content.counts)
        counts << ToQt(line);
    m_counts->setText(counts.join(QLatin1Char('\n')));
    m_charts->SetCharts(content.classes, content.parameters);

    // The same tab and scroll position after a refresh.
    const int tab = m_lists->currentIndex();
    std::vector<int> scrolled;
    for (int i = 0; i < m_lists->count(); ++i)
        scrolled.push_back(
            static_cast<QListWidget*>(m_lists->widget(i))->verticalScrollBar()->value());
    while (m_lists->count() > 0) {
        QWidget* page = m_lists->widget(0);
        m_lists->removeTab(0);
        // removeTab does not delete the page, and deleting it later lets any of its events in
        // progress finish.
        page->deleteLater();
    }
    for (std::size_t l = 0; l < content.lists.size(); ++l) {
        const SummaryList& list = content.lists[l];
        auto* view = new SummaryListView;
        view->setObjectName(QStringLiteral("summaryList%1").arg(l));
        QFont bold = view->font();
        bold.setBold(true);
        for (const SummaryItem& entry : list.items) {
            auto* item = new QListWidgetItem(ToQt(entry.text), view);
            if (entry.heading)
                item->setFont(bold);
            if (entry.line == 0)
                item->setFlags(Qt::ItemIsEnabled);
            else
                item->setToolTip(tr("Click to open this line in the main window"));
        }
        const int index = static_cast<int>(l);
        connect(view, &QListWidget::itemClicked, this,
                [this, index, view](QListWidgetItem* item) { Activate(index, view->row(item)); });
        connect(view, &SummaryListView::LineActivated, this,
                [this, index](int row) { Activate(index, row); });
        m_lists->addTab(view, ToQt(list.title));
        if (l < scrolled.size())
            view->verticalScrollBar()->setValue(scrolled[l]);
    }
    if (tab >= 0 && tab < m_lists->count())
        m_lists->setCurrentIndex(tab);
}

// Rows match the items of m_content one to one, because SetContent adds one row per item in order,
// headings included.
void SummaryWindow::Activate(int list, int row) {
    if (list < 0 || list >= static_cast<int>(m_content.lists.size()))
        return;
    const auto& items = m_content.lists[static_cast<std::size_t>(list)].items;
    if (row < 0 || row >= static_cast<int>(items.size()) ||
        items[static_cast<std::size_t>(row)].line == 0)
        return;
    // After the list's own signal has returned: opening the line refreshes this window,
    // which replaces the lists.
    QTimer::singleShot(0, this, [this, list, row] {
        if (m_activate)
            m_activate(list, row);
    });
}

} // namespace quillet
