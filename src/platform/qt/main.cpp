#include "app/Vormex.h"
#include "forms/VormexDlg.h"
#include "platform/qt/ApplicationIcon.h"
#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>
#include <string_view>

namespace {

// True when the command line asks only for something printed: help, the version or
// the help guide's path. Those are answered without a window system, so that they work
// where there is no display. Qt's own options (-platform and the like) are left to the
// application object, so the line is only scanned here, not parsed.
bool OnlyPrints(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            return false;
        for (const char* option :
             {"-h", "-?", "--help", "--help-all", "-v", "--version", "--help-file"})
            if (argument == option)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setOrganizationName(QStringLiteral("quillet"));
    QCoreApplication::setApplicationName(QStringLiteral("quillet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    const bool window = !OnlyPrints(argc, argv);
    const std::unique_ptr<QCoreApplication> application =
        window ? std::make_unique<QApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    if (window)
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
                       "opens it; a name that is not there yet is made a new set when you say "
                       "so."),
        QStringLiteral("[FILE]"));
    const QCommandLineOption helpFile(
        QStringLiteral("help-file"),
        QStringLiteral("Prints the path of the help guide that Help > Contents shows, and exits."));
    options.addOption(helpFile);
    options.process(*application);
    const QStringList files = options.positionalArguments();
    if (files.size() > 1)
        options.showHelp(2);

    quillet::QtPlatform platform;
    if (options.isSet(helpFile)) {
        QTextStream(stdout) << QString::fromStdString(quillet::HelpContentsFile(platform)) << '\n';
        return 0;
    }
    if (!window)
        options.showHelp(2);
    quillet::Vormex program(platform);
    if (!files.isEmpty())
        program.SetStartSet(files.first().toStdString());
    // Start-up runs the main form modally; the program ends when it closes.
    program.InitInstance();
    return 0;
}
