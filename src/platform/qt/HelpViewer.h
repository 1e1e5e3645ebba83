#pragma once

#include <QDialog>

class QTextBrowser;

namespace quillet {

// A read-only window with the contents of a help file (HTML). When the file cannot
// be read it says so in its own words.
class HelpViewer : public QDialog {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* owner);

    void ShowFile(const QString& path);
    QTextBrowser* Browser() const { return m_browser; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTextBrowser* m_browser;
    bool m_placed = false;
};

} // namespace quillet
