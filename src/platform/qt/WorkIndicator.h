#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

namespace quillet {

// Shows that long work runs: the busy cursor once it has run for about half a second,
// and a progress window with the share done once it has run for about a second. The
// work runs on the user-interface thread, so the indicator lets the windows repaint as
// it reports; while it runs, only the progress window takes the user's input.
class WorkIndicator : public QObject {
    Q_OBJECT
public:
    WorkIndicator();
    ~WorkIndicator() override;

    // Work begun inside other work continues it, with the newer text.
    void Begin(QWidget* owner, const QString& text, bool canStop);
    // Returns false once the user asked to stop.
    bool Progress(std::int64_t done, std::int64_t total);
    void End();
    bool Active() const { return m_depth > 0; }
    void SetDelays(int busy, int progress) {
        m_busyDelay = busy;
        m_progressDelay = progress;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowProgressWindow();
    void LetWindowsRepaint();

    int m_depth = 0;
    int m_busyDelay = 500;
    int m_progressDelay = 1000;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvents;
    QPointer<QWidget> m_owner;
    QString m_text;
    bool m_canStop = false;
    bool m_stopped = false;
    bool m_busyCursor = false;
    std::unique_ptr<QProgressDialog> m_progress;
};

} // namespace quillet
