// Kestrome: starts the application and shows its one window.
#include <QApplication>
#include <QCommandLineParser>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/Unit1.h"
#include "app/language.h"
#include "platform/running_marker.h"

namespace {

// Qt aborts with a terse platform-plugin message when it finds no display; say it plainly.
bool DisplayAvailable() {
#ifdef Q_OS_WIN
    return true;  // a desktop is always there
#endif
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// --help and --version print and exit before any window or display, as Qt programs do. Qt's
// own window options (-platform, -style, -reverse, ...) are left to QApplication: an option
// unknown here is no error, and a word after one dash is one option, not several letters.
// Returns the language --lang asks for, if any; a language it does not know ends the program.
std::optional<kestrome::Language> ParseCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "The Kestrome window: a coordinate converter for WGS84, TWD67 and TWD97, one point or a "
        "point file at a time.\nIt also takes Qt's own window options, such as -platform "
        "offscreen. For files on the command line, see kestrome-convert."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("The window's language: zh_TW (Traditional Chinese, the default) or en "
                       "(English). Without it, the language chosen on the About page."),
        QStringLiteral("code"));
    parser.addOption(lang);
    parser.parse(arguments);
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (!parser.isSet(help) && !helpAll && !parser.isSet(version)) {
        if (!parser.isSet(lang)) return std::nullopt;
        const auto language = kestrome::LanguageNamed(parser.value(lang));
        if (language) return language;
        std::fprintf(stderr, "kestrome: --lang takes zh_TW or en, not '%s'\n",
                     qPrintable(parser.value(lang)));
        std::exit(2);
    }
    // The parser's texts name the program from the application object, which needs no display.
    QCoreApplication core(argc, argv);
    if (parser.isSet(version)) parser.showVersion();
    parser.showHelp();
}

}  // namespace

int main(int argc, char* argv[]) {
    kestrome::MarkProgramRunning();
    QCoreApplication::setApplicationName(QStringLiteral("kestrome"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTROME_VERSION));
    const std::optional<kestrome::Language> asked = ParseCommandLine(argc, argv);
    if (!DisplayAvailable()) {
        std::fprintf(stderr,
                     "kestrome: no display available (neither DISPLAY nor WAYLAND_DISPLAY is "
                     "set).\nStart it from a desktop session, or set QT_QPA_PLATFORM (for "
                     "example QT_QPA_PLATFORM=offscreen).\nFor files, kestrome-convert works "
                     "without a display.\n");
        return 1;
    }
    QApplication app(argc, argv);
#ifdef SIGXFSZ
    // The table page writes its output in this process: past a file size limit the write fails
    // and the page reports it, instead of the window ending.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Names the settings store (window position, last folders, language).
    QApplication::setOrganizationName(QStringLiteral("Kestrome"));
    kestrome::InstallLanguage(asked.value_or(kestrome::SavedLanguage()));
    int status = 0;
    kestrome::Guarded(nullptr, [&] {
        TForm1 window;
        window.show();
        status = QApplication::exec();
    });
    return status;
}
