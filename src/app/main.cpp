// Kestrome: starts the application and shows its one window.
#include <QApplication>
#include <cstdio>

#include "app/Unit1.h"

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

}  // namespace

int main(int argc, char* argv[]) {
    if (!DisplayAvailable()) {
        std::fprintf(stderr,
                     "kestrome: no display available (neither DISPLAY nor WAYLAND_DISPLAY is "
                     "set).\nStart it from a desktop session, or set QT_QPA_PLATFORM (for "
                     "example QT_QPA_PLATFORM=offscreen).\nFor files, kestrome-convert works "
                     "without a display.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrome"));
    // Names the settings store (window position, last folders).
    QApplication::setOrganizationName(QStringLiteral("Kestrome"));
    int status = 0;
    kestrome::Guarded(nullptr, [&] {
        TForm1 window;
        window.show();
        status = QApplication::exec();
    });
    return status;
}
