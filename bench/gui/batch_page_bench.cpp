// A million points on a batch page, headless, side by side with kestrome-convert -j2: generates
// a point file, converts it with the command line, loads it into the grid of "批次GRS67轉TWD97"
// until the grid is shown, converts it with "計算" until the result list is shown, and prints
// the times, their ratio and the window's memory.
//
//   batch_page_bench [LINES] [--short]     (default 1000000 lines of GRS67 TM2 with decimals;
//                                           --short: lines "E N" of one digit each)
// Peak memory of the whole run: /usr/bin/time -v build/bench/batch_page_bench
#include <sys/resource.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "app/Unit1.h"
#include "app/result_box.h"
#include "pages/batch_grid_model.h"

namespace {

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

double CurrentRssMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Taiwan's GRS67 TM2 range, three decimals, as a surveyor's file holds them.
void WritePointFile(const QString& path, long lines, bool shortLines) {
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::mt19937_64 random(20080225);
    std::uniform_int_distribution<long> easting(150'000'000, 350'000'000);
    std::uniform_int_distribution<long> northing(2'420'000'000, 2'800'000'000);
    for (long i = 0; i < lines && shortLines; ++i)
        std::fprintf(file, "%ld %ld\n", 1 + i % 9, 1 + i / 9 % 9);
    for (long i = 0; i < lines && !shortLines; ++i) {
        const long e = easting(random), n = northing(random);
        std::fprintf(file, "%ld.%03ld %ld.%03ld\n", e / 1000, e % 1000, n / 1000, n % 1000);
    }
    std::fclose(file);
}

template <class T>
T* Find(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QLatin1String(name));
    if (!control) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(1);
    }
    return control;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
    long lines = 1'000'000;
    bool shortLines = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0)
            shortLines = true;
        else
            lines = std::atol(argv[i]);
    }
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grs67_tm2.txt"));
    WritePointFile(path, lines, shortLines);
    std::printf("point file: %ld lines, %.1f MB\n", lines, QFile(path).size() / 1e6);

    // The command line on the same file, all of it: read, convert, write.
    QElapsedTimer timer;
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    timer.start();
    cli.start(QStringLiteral(KESTROME_CONVERT),
              {QStringLiteral("grs67"), QStringLiteral("twd97"), QStringLiteral("-j2"), path});
    cli.waitForFinished(-1);
    const double cliSeconds = timer.elapsed() / 1000.0;
    std::printf("kestrome-convert -j2: %.2f s (exit %d)\n", cliSeconds, cli.exitCode());

    TForm1 window;
    window.show();
    Find<QTabWidget>(window, "PageControl1")->setCurrentWidget(Find<QWidget>(window, "TabSheet6"));
    QApplication::processEvents();
    std::printf("window shown: RSS %.0f MB\n", CurrentRssMegabytes());

    // Load: what Button10Click does after the dialog, until the grid is painted.
    auto* grid = Find<QTableView>(window, "StringGrid3");
    auto* model = qobject_cast<kestrome::PointGridModel*>(grid->model());
    timer.restart();
    model->SetRows(kestrome::ReadPointFile(path));
    grid->scrollToBottom();
    grid->repaint();
    QApplication::processEvents();
    const double loadSeconds = timer.elapsed() / 1000.0;
    std::printf("load:    %.2f s, %d grid rows, grid data %.0f MB, RSS %.0f MB, peak RSS %.0f MB\n",
                loadSeconds, model->rowCount(), model->Rows().MemoryBytes() / 1e6,
                CurrentRssMegabytes(), PeakRssMegabytes());

    // Compute: "計算" with TM2 in and TM2 out, until the result list is painted.
    auto* memo = Find<kestrome::ResultBox>(window, "Memo4");
    timer.restart();
    Find<QPushButton>(window, "Button8")->click();
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    memo->repaint();
    QApplication::processEvents();
    const double computeSeconds = timer.elapsed() / 1000.0;
    const long resultLines = static_cast<long>(memo->LineCount()) - 1;
    std::printf("compute: %.2f s, %ld result lines, RSS %.0f MB, peak RSS %.0f MB\n",
                computeSeconds, resultLines, CurrentRssMegabytes(), PeakRssMegabytes());
    std::printf("compute / kestrome-convert -j2: %.2f\n", computeSeconds / cliSeconds);
    std::printf("first result line: %s\n", qPrintable(memo->LineText(0)));
    return resultLines == lines ? 0 : 1;
}
