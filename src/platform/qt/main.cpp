#include "app/Vormex.h"
#include "platform/qt/ApplicationIcon.h"
#include "platform/qt/QtPlatform.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("quillet"));
    QApplication::setApplicationName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(quillet::ApplicationIcon());

    quillet::QtPlatform platform;
    quillet::Vormex program(platform);
    // Start-up runs the main form modally; the program ends when it closes.
    program.InitInstance();
    return 0;
}
