/*
 * Shows one HTML help file in a text browser that fills a window of its own: ShowFile loads the
 * file or puts an explanation in its place, and the first showEvent fits the window to the free
 * area of the screen.
 */
#include "platform/qt/HelpViewer.h"

#include "platform/qt/ScreenPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace quillet {

HelpViewer::HelpViewer(QWidget* owner) : QDialog(owner), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpViewer"));
    setWindowTitle(tr("Quillet Help"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_browser->setObjectName(QStringLiteral("helpText"));
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
}

void HelpViewer::showEvent(QShowEvent* event) {
    // The first time it opens, the guide fits the screen with its title bar on it.
    if (!m_placed) {
        // Set once and not cleared again, so a guide that is closed and reopened keeps the place
        // and size the user gave it.
        m_placed = true;
        const QRect area = FreeArea(parentWidget() ? parentWidget() : this);
        resize(FitInto(size(), area));
        CentreIn(this, area);
    }
    QDialog::showEvent(event);
}

void HelpViewer::ShowFile(const QString& path) {
    QFile file(path);
    const QFileInfo info(path);
    // A folder with this name is refused as well, since isFile is false for it.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        m_browser->setPlainText(
            tr("The help file \"%1\" could not be found or opened, so there is no help to show.\n\n"
               "Help > Contents reads the help folder from the entry InstallPath of the section "
               "[InstallSettings] in the program's settings (quillet.ini); installing the "
               "program writes it.")
                .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Relative links and images resolve against the help file's folder.
    m_browser->setSearchPaths({info.absolutePath()});
    // The bytes are decoded as UTF-8 here, whatever character set the HTML itself declares.
    m_browser->setHtml(QString::fromUtf8(file.readAll()));
}

} // namespace quillet
