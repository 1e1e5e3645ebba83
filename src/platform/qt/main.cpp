/*
 * Sets up Qt, reads the command line, then either prints the path of the help guide or runs the
 * main form until it closes. Both ways need the platform, so it is made before the choice. A file
 * named on the command line is handed over before the form starts.
 */
#include "app/Vormex.h"
#include "forms/VormexDlg.h"
#include "platform/qt/ApplicationIcon.h"
#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("quillet"));
    QApplication::setApplicationName(QStringLiteral("quillet"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    QApplication::setWindowIcon(quillet::ApplicationIcon());

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Defines the parameters of experiments and stores coded descriptions of "
                       "experiments."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A description file (.dsc) to open at start, as File > Open Description "
                       "opens it."),
        QStringLiteral("[FILE]"));
    const QCommandLineOption helpFile(
        QStringLiteral("help-file"),
        QStringLiteral("Prints the path of the help guide that Help > Contents shows, and exits."));
    options.addOption(helpFile);
    // Help, version and unknown options end the process inside this call.
    options.process(application);
    const QStringList files = options.positionalArguments();
    // showHelp does not return: it prints the usage and exits with status 2.
    if (files.size() > 1)
        options.showHelp(2);

    // Declared before the program, so that it is destroyed after it.
    quillet::QtPlatform platform;
    if (options.isSet(helpFile)) {
        QTextStream(stdout) << QString::fromStdString(quillet::HelpContentsFile(platform)) << '\n';
        return 0;
    }
    quillet::Vormex program(platform);
    // Must precede InitInstance, which returns only when the main form has closed.
    if (!files.isEmpty())
        program.SetStartSet(files.first().toStdString());
    // Start-up runs the main form modally; the program ends when it closes.
    program.InitInstance();
    return 0;
}
