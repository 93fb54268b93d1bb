// A million points on a batch page, headless: generates a file of 1,000,000 GRS67 TM2 lines,
// loads it into the grid of "批次GRS67轉TWD97" until the grid is shown, converts it with "計算"
// until the result list is shown, and prints both times with the window's memory.
//
//   batch_page_bench [LINES]      (default 1000000)
#include <sys/resource.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "app/Unit1.h"
#include "app/result_box.h"
#include "pages/batch_grid_model.h"
#include "text/batch_line.h"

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
void WritePointFile(const QString& path, long lines) {
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::mt19937_64 random(20080225);
    std::uniform_int_distribution<long> easting(150'000'000, 350'000'000);
    std::uniform_int_distribution<long> northing(2'420'000'000, 2'800'000'000);
    for (long i = 0; i < lines; ++i) {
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
    const long lines = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grs67_tm2.txt"));
    WritePointFile(path, lines);
    std::printf("point file: %ld lines, %.1f MB\n", lines, QFile(path).size() / 1e6);

    TForm1 window;
    window.show();
    Find<QTabWidget>(window, "PageControl1")->setCurrentWidget(Find<QWidget>(window, "TabSheet6"));
    QApplication::processEvents();
    std::printf("window shown: RSS %.0f MB\n", CurrentRssMegabytes());

    // Load: what Button10Click does after the dialog, until the grid is painted.
    auto* grid = Find<QTableView>(window, "StringGrid3");
    auto* model = qobject_cast<kestrome::PointGridModel*>(grid->model());
    QElapsedTimer timer;
    timer.start();
    model->SetRows(kestrome::ReadPointFile(path));
    grid->scrollToBottom();
    grid->repaint();
    QApplication::processEvents();
    const double loadSeconds = timer.elapsed() / 1000.0;
    std::printf("load:    %.2f s, %d grid rows, grid data %.0f MB, RSS %.0f MB, peak RSS %.0f MB\n",
                loadSeconds, model->rowCount(), model->Rows().MemoryBytes() / 1e6,
                CurrentRssMegabytes(), PeakRssMegabytes());

    // The engine's own share: the result lines of every row, without showing them.
    kestrome::BatchSettings settings;
    settings.Chain = &kestrome::Grs67ToTwd97Chain;
    timer.restart();
    std::size_t bytes = 0;
    for (std::size_t r = 0; r < model->Rows().size(); ++r)
        bytes += kestrome::BatchResultLine(settings, model->Rows().First(r),
                                           model->Rows().Second(r), '.')
                     .size() +
                 1;
    std::printf("engine:  %.2f s for the result lines alone (%.0f MB of text)\n",
                timer.elapsed() / 1000.0, bytes / 1e6);

    // Compute: "計算" with TM2 in and TM2 out, until the result list is painted.
    auto* memo = Find<kestrome::ResultBox>(window, "Memo4");
    timer.restart();
    Find<QPushButton>(window, "Button8")->click();
    memo->repaint();
    QApplication::processEvents();
    const double computeSeconds = timer.elapsed() / 1000.0;
    std::printf("compute: %.2f s, %ld result lines, RSS %.0f MB, peak RSS %.0f MB\n", computeSeconds,
                static_cast<long>(memo->LineCount()) - 1, CurrentRssMegabytes(),
                PeakRssMegabytes());
    std::printf("first result line: %s\n", qPrintable(memo->LineText(0)));
    return static_cast<long>(memo->LineCount()) - 1 == lines ? 0 : 1;
}
