// The page 表格與圖層, headless, beside the command it shows: a table of a million rows converted
// by kestrome-convert and by the page (which runs the same job with the same options on a thread
// of its own), alternating, medians of three; the preview of a 1 GiB table; the window's memory.
//
//   table_page_bench [ROWS]      (default 1000000 rows "P<i>,E,N,H,note" of TWD67 TM2)
// Peak memory of the window, its runs included, is printed; run on an idle machine.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "app/Unit1.h"
#include "pages/table_sheet.h"

namespace {

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void WriteTable(const QString& path, long rows) {
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file) std::exit(1);
    std::mt19937_64 random(20080225);
    std::uniform_int_distribution<long> easting(150'000'000, 350'000'000);
    std::uniform_int_distribution<long> northing(2'420'000'000, 2'800'000'000);
    std::fputs("ID,E,N,H,note\n", file);
    for (long i = 0; i < rows; ++i) {
        const long e = easting(random), n = northing(random);
        std::fprintf(file, "P%ld,%ld.%03ld,%ld.%03ld,%ld.%02ld,bench mark\n", i, e / 1000, e % 1000,
                     n / 1000, n % 1000, 10 + i % 900, i % 100);
    }
    std::fclose(file);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("points.csv"));
    WriteTable(input, rows);

    TForm1 window;
    auto* page = window.findChild<TablePage*>(QStringLiteral("TableSheet"));
    page->SetConverterProgram(QStringLiteral(KESTROME_CONVERT));
    auto open = [&](const QString& path) {
        page->TableFileEdit->setText(path);
        emit page->TableFileEdit->editingFinished();
    };
    open(input);
    const QString output = dir.filePath(QStringLiteral("out.csv"));
    page->TableOutputEdit->setText(output);
    emit page->TableOutputEdit->textEdited(output);
    const QStringList args = page->CommandArguments();

    std::vector<double> command, pageTimes;
    for (int round = 0; round < 3; ++round) {
        QFile::remove(output);
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QStringLiteral(KESTROME_CONVERT), args);
        command.push_back(timer.nsecsElapsed() / 1e9);

        QFile::remove(output);
        QEventLoop loop;
        QObject::connect(page, &TablePage::RunEnded, &loop, &QEventLoop::quit);
        timer.restart();
        page->TableRunButton->click();
        if (page->Running()) loop.exec();
        pageTimes.push_back(timer.nsecsElapsed() / 1e9);
    }
    const double c = Median(command), p = Median(pageTimes);
    std::printf("%ld rows: command %.3f s, page %.3f s (median of 3), ratio %.2f\n", rows, c, p,
                p / c);
    std::printf("window peak memory: %.0f MB\n", PeakRssMegabytes());

    // A 1 GiB table: its first rows, then a sparse rest that nothing reads.
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    WriteTable(big, 5000);
    if (::truncate(big.toLocal8Bit().constData(), 1L << 30) != 0) return 1;
    std::vector<double> previews;
    for (int round = 0; round < 3; ++round) {
        open(input);  // another file first, so that the big one is read again
        QElapsedTimer timer;
        timer.start();
        open(big);
        previews.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::printf("preview of a 1 GiB table: %.3f s (median of 3)\n", Median(previews));
    return 0;
}
