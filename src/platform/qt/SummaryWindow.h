#pragma once

#include "platform/SummaryView.h"

#include <QListWidget>
#include <QWidget>

#include <functional>

class QLabel;
class QTabWidget;

namespace quillet {

// Bar charts drawn with QPainter: the classes of the training set first, then one
// small chart per parameter, as many side by side as the width takes. Every size
// follows the font, so the charts read the same at every scale.
class SummaryCharts : public QWidget {
    Q_OBJECT
public:
    explicit SummaryCharts(QWidget* parent = nullptr);
    void SetCharts(const SummaryChart& classes, const std::vector<SummaryChart>& parameters);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int ChartWidth() const;
    int ChartHeight(const SummaryChart& chart) const;
    // Draws the chart in the rectangle; returns nothing drawn outside it.
    void DrawChart(QPainter& painter, const QRect& box, const SummaryChart& chart) const;

    std::vector<SummaryChart> m_charts; // the classes first
};

// A list of the summary whose items open stored lines: a click or Enter activates.
class SummaryListView : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
signals:
    void LineActivated(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The set summary window: the counts, the charts and the lists, in a window of its own.
class SummaryWindow : public QWidget {
    Q_OBJECT
public:
    SummaryWindow(QWidget* owner, std::function<void(int, int)> activate);
    void SetContent(const SummaryContent& content);
    void SetActivate(std::function<void(int, int)> activate) { m_activate = std::move(activate); }
    // The least width at which a chart and the lists still read well.
    int NarrowestWidth() const;

private:
    void Activate(int list, int row);

    std::function<void(int, int)> m_activate;
    SummaryContent m_content;
    QLabel* m_counts;
    SummaryCharts* m_charts;
    QTabWidget* m_lists;
};

} // namespace quillet
