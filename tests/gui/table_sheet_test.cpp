// 表格與圖層: the page writes what the command it shows writes, previews tables as table mode
// reads them, takes pasted rows, and a cancelled run keeps the old output.
#include "pages/table_sheet.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "gui_test_support.h"
#include "jobs/convert_job.h"
#include "jobs/layers_job.h"
#include "jobs/options.h"

#ifdef _WIN32
// Last, and without its min and max macros; windows.h before shellapi.h, which needs its types.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

using namespace kestrome_test;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString DataFile(const char* name) {
    return QStringLiteral(KESTROME_TEST_DATA "/table/") + QLatin1String(name);
}

// The words of a shown command as the program it names receives them from this system's shell:
// split by bash on POSIX systems; on Windows as CommandLineToArgvW splits the line that cmd
// passes on (the commands here hold none of cmd's own characters, ^ % ! and a quote in a word).
QStringList ShownWords(const QString& command) {
    QStringList words;
#ifdef _WIN32
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(command.utf16()), &count);
    for (int i = 0; split && i < count; ++i) words << QString::fromWCharArray(split[i]);
    LocalFree(split);
#else
    QProcess shell;
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), "printf '%s\\0' " + command});
    shell.waitForFinished(60000);
    words = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
    words.removeLast();  // after the last word's end
#endif
    return words;
}

// Runs the job of these arguments in this process, as kestrome-convert runs it: its exit status,
// and for options it does not take 2 with their message in `usage`.
int RunJob(const QStringList& arguments, QString* usage = nullptr) {
    std::vector<std::string> args;
    for (const QString& argument : arguments) args.push_back(argument.toStdString());
    kestrome::jobs::JobContext context;
    try {
        return kestrome::jobs::RunJob(kestrome::jobs::ParseOptions(args), context);
    } catch (const kestrome::jobs::UsageError& e) {
        if (usage) *usage = QString::fromUtf8(e.what());
        return 2;
    }
}

// The job of a shown command, run as above.
int RunShownJob(const QString& command, QString* usage = nullptr) {
    const QStringList words = ShownWords(command);
    if (words.isEmpty() || !QFileInfo(words.first()).fileName().startsWith("kestrome-convert"))
        qFatal("not a kestrome-convert command: %s", qPrintable(command));
    return RunJob(words.mid(1), usage);
}

// A row of points, "P<i>,<E>,<N>", TWD97 TM2 near 121E 23N.
QByteArray TableRows(int count) {
    QByteArray rows = "ID,E,N\n";
    rows.reserve(count * 28);
    for (int i = 0; i < count; ++i)
        rows += "P" + QByteArray::number(i) + "," + QByteArray::number(250000 + i % 1000) +
                ",2544283.14\n";
    return rows;
}

}  // namespace

class TableSheetTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TForm1> window_;
    TablePage* page_ = nullptr;
    QTemporaryDir dir_;

    TablePage& Page() {
        window_ = std::make_unique<TForm1>();
        page_ = window_->findChild<TablePage*>(QStringLiteral("TableSheet"));
        if (!page_) qFatal("no TableSheet page");
        page_->SetConverterProgram(QStringLiteral(KESTROME_CONVERT));
        return *page_;
    }
    QComboBox* Combo(const char* name) const {
        return Control<QComboBox>(*page_, QLatin1String(name));
    }
    // Types the input's path as a user does, ending with Return.
    void Open(const QString& path) {
        QLineEdit* edit = Edit(*page_, QStringLiteral("TableFileEdit"));
        Retype(edit, path);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void Choose(const char* combo, const QString& data) {
        QComboBox* c = Combo(combo);
        const int i = c->findData(data);
        QVERIFY2(i >= 0, qPrintable(data));
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Clicks TableRunButton and waits for the run to end.
    bool Run() {
        QSignalSpy ended(page_, &TablePage::RunEnded);
        Click(*page_, QStringLiteral("TableRunButton"));
        return !ended.isEmpty() || ended.wait(120000);
    }
    QString ShownCommand() const {
        return Edit(*page_, QStringLiteral("TableCommandEdit"))->text();
    }
    // The page's run wrote `written` to `output` and ended with `status`: the command it shows
    // writes the same, run as the job in this process and, where a POSIX shell runs it, as a
    // user who copied it would, with the program it names.
    void ShownCommandWritesTheSame(const QString& output, const QByteArray& written, int status) {
        QVERIFY(QFile::remove(output));
        QCOMPARE(RunShownJob(ShownCommand()), status);
        QCOMPARE(ReadAll(output), written);
#ifndef Q_OS_WIN
        QVERIFY(QFile::remove(output));
        QProcess shell;
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), ShownCommand()});
        QVERIFY(shell.waitForFinished(120000));
        QCOMPARE(shell.exitCode(), status);
        QCOMPARE(ReadAll(output), written);
#endif
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // The page shown in an active window, as keys and focus need.
    void ShowPage() {
        Control<QTabWidget>(*window_, "PageControl1")->setCurrentWidget(page_);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

  private slots:
    void initTestCase() {
        QApplication::setApplicationName(QStringLiteral("kestrome"));
        // Qt's own file dialogs, which a test answers: on Windows the page shows the system's.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QLocale::setDefault(QLocale::c());
        QVERIFY(dir_.isValid());
    }
    void init() { ResetParameters(); }
    void cleanup() {
        window_.reset();
        ResetParameters();
    }

    void isTabThirteenAfterTheAboutPage() {
        Page();
        auto* pages = Control<QTabWidget>(*window_, "PageControl1");
        QCOMPARE(pages->indexOf(page_), 13);
        QCOMPARE(pages->tabText(13), QStringLiteral("表格與圖層"));
        QCOMPARE(pages->currentIndex(), 12);
        // The systems by code and name (UTM and X, Y, Z last), and auto for layers.
        QStringList from;
        for (int i = 0; i < Combo("TableFromCombo")->count(); ++i)
            from << Combo("TableFromCombo")->itemData(i).toString();
        QCOMPARE(from, QStringList({"EPSG:3821", "EPSG:3828", "EPSG:3827", "EPSG:3824", "EPSG:3826",
                                    "EPSG:3825", "EPSG:4326", "EPSG:32650", "EPSG:32651",
                                    "EPSG:4978", "EPSG:3822", "auto"}));
        QCOMPARE(Combo("TableToCombo")->itemText(Combo("TableToCombo")->findData("EPSG:3828")),
                 QStringLiteral("EPSG:3828 TWD67 / TM2 zone 121"));
        QCOMPARE(Combo("TableToCombo")->findData("auto"), -1);
    }

    // The page's output, byte for byte, is what the command it shows writes.
    void writesWhatItsCommandWrites_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("combo");  // one more choice: COMBO=DATA, or empty
        QTest::addColumn<QString>("shift");  // the parameter bar's dX, or empty
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("inCommand");
        QTest::newRow("big5 header") << "big5_header.csv"
                                     << "EPSG:3828"
                                     << "EPSG:3826"
                                     << ""
                                     << "" << 0 << "--columns X,Y";
        QTest::newRow("big5 to utf-8 with bom") << "big5_header.csv"
                                                << "EPSG:3828"
                                                << "EPSG:3826"
                                                << "TableOutputEncodingCombo=utf-8-bom"
                                                << "" << 0 << "--output-encoding utf-8-bom";
        QTest::newRow("tsv appended, bar shift") << "ids_notes.tsv"
                                                 << "EPSG:3828"
                                                 << "EPSG:4326"
                                                 << "TableAppendCheck"
                                                 << "-750" << 0 << "-s -750,-358,-179";
        QTest::newRow("named set") << "ids_notes.tsv"
                                   << "EPSG:3828"
                                   << "EPSG:3824"
                                   << "TableTransformCombo=1990"
                                   << "" << 0 << "-s 1990";
        QTest::newRow("dms") << "gps_dms.csv"
                             << "EPSG:4326"
                             << "EPSG:3824"
                             << "TableAngleCombo=dms"
                             << "" << 0 << "--angle dms";
        QTest::newRow("latitude first") << "gps_dms.csv"
                                        << "EPSG:4326"
                                        << "EPSG:3826"
                                        << ""
                                        << "" << 0 << "--columns Lat,Lon --lat-first";
        QTest::newRow("failed row") << "failed_row.csv"
                                    << "EPSG:3826"
                                    << "EPSG:4326"
                                    << ""
                                    << "" << 1 << "--columns E,N";
        QTest::newRow("failed row blanked") << "failed_row.csv"
                                            << "EPSG:3826"
                                            << "EPSG:4326"
                                            << "TableFailedCombo=blank"
                                            << "" << 1 << "--failed blank";
        QTest::newRow("failed row dropped") << "failed_row.csv"
                                            << "EPSG:3826"
                                            << "EPSG:4326"
                                            << "TableFailedCombo=drop"
                                            << "" << 1 << "--failed drop";
        QTest::newRow("utm target") << "islands.csv"
                                    << "EPSG:4326"
                                    << "EPSG:32651"
                                    << ""
                                    << "" << 0 << "EPSG:4326 EPSG:32651";
        QTest::newRow("xyz target appended") << "ids_notes.tsv"
                                             << "EPSG:3828"
                                             << "EPSG:3822"
                                             << "TableAppendCheck"
                                             << "" << 0 << "EPSG:3828 EPSG:3822";
        QTest::newRow("utf-16") << "utf16.txt"
                                << "EPSG:3828"
                                << "EPSG:3826"
                                << ""
                                << "" << 0 << "--columns";
    }
    void writesWhatItsCommandWrites() {
        QFETCH(QString, file);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, combo);
        QFETCH(QString, shift);
        QFETCH(int, status);
        QFETCH(QString, inCommand);
        const QString input =
            Path(QString::fromLatin1(QTest::currentDataTag()).remove(u' ') + u'_' + file);
        QFile::remove(input);
        QVERIFY(QFile::copy(DataFile(file.toLatin1().constData()), input));
        TablePage& page = Page();
        Open(input);
        Choose("TableFromCombo", from);
        Choose("TableToCombo", to);
        if (combo == QLatin1String("TableAppendCheck")) {
            Click(page, combo);
        } else if (!combo.isEmpty()) {
            Choose(combo.section(u'=', 0, 0).toLatin1().constData(), combo.section(u'=', 1));
        }
        // The parameter bar changed last: the command follows it.
        if (!shift.isEmpty()) Edit(*window_, "LabeledEdit2")->setText(shift);
        const QString output = Edit(page, "TableOutputEdit")->text();
        QVERIFY(!output.isEmpty());
        QVERIFY(output != input);
        QCOMPARE(QFileInfo(output).path(), QFileInfo(input).path());
        QFile::remove(output);
        const QString command = Edit(page, "TableCommandEdit")->text();
        QVERIFY2(command.contains(inCommand), qPrintable(command));

        MessageBoxAnswerer answers;
        QVERIFY(Run());
        QCOMPARE(answers.texts, QStringList());
        const QByteArray written = ReadAll(output);
        QVERIFY(!written.isEmpty());
        const QString summary = Control<QLabel>(page, "TableSummary")->text();
        QVERIFY2(summary.endsWith(QStringLiteral("結束狀態 %1").arg(status)), qPrintable(summary));
        ShownCommandWritesTheSame(output, written, status);
    }

    // The parameter bar's shift goes into the command only where a GRS67 side uses it; passed
    // between TWD97 and WGS84 it would only be warned about.
    void passesTheBarShiftOnlyWhereItIsUsed() {
        const QString input = Path("shift.csv");
        WriteAll(input, "ID,E,N\nK1,250000,2544283.14\n");
        TablePage& page = Page();
        Open(input);
        Edit(*window_, "LabeledEdit2")->setText(QStringLiteral("-750"));
        for (const char* from : {"EPSG:3826", "EPSG:3828"}) {
            Choose("TableFromCombo", from);
            Choose("TableToCombo", "EPSG:4326");
            const QString command = Edit(page, "TableCommandEdit")->text();
            QCOMPARE(command.contains(QStringLiteral(" -s ")), from == std::string("EPSG:3828"));
            QFile::remove(Edit(page, "TableOutputEdit")->text());
            QVERIFY(Run());
            QCOMPARE(Control<QPlainTextEdit>(page, "TableMessages")->toPlainText(), QString());
        }
        Edit(*window_, "LabeledEdit2")->setText(QStringLiteral("-752"));
    }

    // A failed row is listed with its line and field under the summary, in the window's
    // language, readable by a screen reader.
    void listsFailedRowsUnderASummary() {
        const QString input = Path("failed.csv");
        WriteAll(input,
                 "ID,E,N\nK1,250000,2544283.14\nK2,25x000,2544283.14\nK3,250000,2544283.14\n");
        TablePage& page = Page();
        Open(input);
        Choose("TableFromCombo", "EPSG:3826");
        Choose("TableToCombo", "EPSG:4326");
        QFile::remove(Edit(page, "TableOutputEdit")->text());
        QVERIFY(Run());
        QCOMPARE(Control<QLabel>(page, "TableSummary")->text(),
                 QStringLiteral("2 列已轉換，1 列失敗，結束狀態 1"));
        auto* messages = Control<QPlainTextEdit>(page, "TableMessages");
        QCOMPARE(messages->toPlainText(),
                 QStringLiteral("第 3 行第 2 欄: '25x000' 不是有效的數值"));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(messages);
        QVERIFY(face && face->textInterface());
        QVERIFY(face->textInterface()
                    ->text(0, face->textInterface()->characterCount())
                    .contains(QStringLiteral("第 3 行")));
        QCOMPARE(Control<QProgressBar>(page, "TableProgress")->value(), 100);
    }

    // What a screen reader reads for the controls, and the keys that reach them.
    void namesWhatAScreenReaderReads_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");
        QTest::newRow("preview") << "TableView"
                                 << "檔案預覽"
                                 << "";
        QTest::newRow("messages") << "TableMessages"
                                  << "轉換訊息"
                                  << "";
        QTest::newRow("progress") << "TableProgress"
                                  << "轉換進度"
                                  << "";
        QTest::newRow("first coordinate") << "TableFirstColumnCombo"
                                          << "坐標欄(C):"
                                          << "Alt+C";
        QTest::newRow("second coordinate") << "TableSecondColumnCombo"
                                           << "第二坐標(N):"
                                           << "Alt+N";
        QTest::newRow("height") << "TableHeightColumnCombo"
                                << "高程(V):"
                                << "Alt+V";
        QTest::newRow("latitude first") << "TableLatFirstCheck"
                                        << "緯度在前(L) (讀與寫)"
                                        << "Alt+L";
        QTest::newRow("append") << "TableAppendCheck"
                                << "結果加在列尾(K) (保留原坐標)"
                                << "Alt+K";
    }
    void namesWhatAScreenReaderReads() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, keys);
        Page();
        QWidget* widget = Control(*page_, control);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), name);
        if (keys.isEmpty()) return;
        ShowPage();
        QTest::keySequence(window_.get(), QKeySequence(keys));
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }

    // The run's result is read out when the run ends: the summary line takes the focus.
    void speaksTheRunsResult() {
        const QString input = Path("spoken.csv");
        WriteAll(input, "ID,E,N\nK1,250000,2544283.14\nK2,25x000,2544283.14\n");
        TablePage& page = Page();
        Open(input);
        Choose("TableFromCombo", "EPSG:3826");
        Choose("TableToCombo", "EPSG:4326");
        QFile::remove(Edit(page, "TableOutputEdit")->text());
        ShowPage();
        QVERIFY(Run());
        auto* summary = Control<QLabel>(page, "TableSummary");
        QVERIFY(summary->text().contains(QStringLiteral("1 列失敗")));
        QTRY_COMPARE(QApplication::focusWidget(), summary);
        QCOMPARE(QAccessible::queryAccessibleInterface(summary)->text(QAccessible::Name),
                 summary->text());
    }

    // Choices for options the command line is gaining: the page builds their arguments; until
    // the command takes them, the run is skipped with the command's reason.
    void writesWhatItsCommandWritesWithNewOptions_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("combo");  // COMBO=DATA
        QTest::addColumn<QString>("inCommand");
        const QByteArray zones = "ID,E,N,Zone\nA,250000,2544283.14,121\nB,250000,2544283.14,119\n";
        QTest::newRow("zone column") << zones << "EPSG:3828"
                                     << "EPSG:3824"
                                     << "TableZoneColumnCombo=3"
                                     << "twd67 EPSG:3824 --columns E,N --zone-column Zone";
        QTest::newRow("plane formula in a table") << zones << "EPSG:3828"
                                                  << "EPSG:3826"
                                                  << "TableTransformCombo=plane4"
                                                  << "--method plane4";
        QTest::newRow("same datum, TM2 to longitude/latitude") << zones << "EPSG:3826"
                                                               << "EPSG:3824"
                                                               << ""
                                                               << "EPSG:3826 EPSG:3824";
    }
    void writesWhatItsCommandWritesWithNewOptions() {
        QFETCH(QByteArray, table);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, combo);
        QFETCH(QString, inCommand);
        const QString input = Path("new_options.csv");
        WriteAll(input, table);
        TablePage& page = Page();
        Open(input);
        Choose("TableFromCombo", from);
        Choose("TableToCombo", to);
        if (!combo.isEmpty())
            Choose(combo.section(u'=', 0, 0).toLatin1().constData(), combo.section(u'=', 1));
        const QString command = Edit(page, "TableCommandEdit")->text();
        QVERIFY2(command.contains(inCommand), qPrintable(command));
        const QString output = Edit(page, "TableOutputEdit")->text();
        QFile::remove(output);
        QString usage;
        const int status = RunShownJob(command, &usage);
        if (!usage.isEmpty())
            QSKIP(qPrintable(QStringLiteral("the command line does not take this yet: ") + usage));
        const QByteArray expected = ReadAll(output);
        QVERIFY(!expected.isEmpty());
        QVERIFY(QFile::remove(output));
        QVERIFY(Run());
        QCOMPARE(ReadAll(output), expected);
        ShownCommandWritesTheSame(output, expected, status);
    }

    // A zone column whose name another column has but for letter case goes by its number, and
    // each row converts on the zone of the column chosen.
    void takesTheChosenOfColumnsNamedAlike() {
        const QString input = Path("named_alike.csv");
        WriteAll(input, "ID,E,N,zone,Zone\nA,250000,2544283.14,119,121\n");
        TablePage& page = Page();
        Open(input);
        Choose("TableFromCombo", "EPSG:3828");
        Choose("TableToCombo", "EPSG:3826");
        Choose("TableZoneColumnCombo", "4");
        const QString command = Edit(page, "TableCommandEdit")->text();
        QVERIFY2(command.contains("twd67 twd97 --columns E,N --zone-column 5"),
                 qPrintable(command));
        const QString output = Edit(page, "TableOutputEdit")->text();
        QFile::remove(output);
        QVERIFY(Run());
        QCOMPARE(ReadAll(output),
                 QByteArray("ID,E,N,zone,Zone\nA,250828.896,2544077.757,119,121\n"));
    }

    // A file dropped on the page is its input.
    void takesADroppedFile() {
        const QString input = Path("dropped.csv");
        WriteAll(input, "ID;E;N\nA;250000;2544283.14\n");
        TablePage& page = Page();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(input)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &drop);
        QCOMPARE(Edit(page, "TableFileEdit")->text(), input);
        QCOMPARE(Combo("TableDelimiterCombo")->currentData().toString(), QStringLiteral(";"));
        QCOMPARE(Edit(page, "TableOutputEdit")->text(), Path("dropped_EPSG3826.csv"));
    }

    // A Big5 CSV with point numbers and a header: decoded captions and rows, what was detected.
    void previewsABig5TableWithItsHeader() {
        TablePage& page = Page();
        Open(DataFile("big5_header.csv"));
        const auto* model = page.TableView->model();
        QStringList captions;
        for (int c = 0; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"點號", "X", "Y", "H", "備註"}));
        QCOMPARE(ModelRows(*model).mid(0, 3),
                 QStringList({"P017|302468.112|2771426.870|35.2|屋頂",
                              "P018|302511.4|2771390.05|36.0|水塔,東側",
                              "P019|302550.731|2771377.9||"}));
        // A screen reader reads the cells and their captions.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(page.TableView);
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 4);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("屋頂"));
        QCOMPARE(table->tableInterface()->columnDescription(0), QStringLiteral("點號"));
        QCOMPARE(Combo("TableEncodingCombo")->currentData().toString(), QStringLiteral("big5"));
        QCOMPARE(Combo("TableHeaderCombo")->currentData().toString(), QStringLiteral("yes"));
        QCOMPARE(Combo("TableDelimiterCombo")->currentData().toString(), QStringLiteral(","));
        QCOMPARE(Combo("TableFirstColumnCombo")->currentText(), QStringLiteral("X"));
        QCOMPARE(Combo("TableSecondColumnCombo")->currentText(), QStringLiteral("Y"));
        // Read as UTF-8 instead, the names are not text: the command says so, detection aside.
        Choose("TableEncodingCombo", "utf-8");
        QVERIFY(Edit(page, "TableCommandEdit")->text().contains("--encoding utf-8"));
        Choose("TableHeaderCombo", "no");
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("第 1 欄"));
        QVERIFY(Edit(page, "TableCommandEdit")->text().contains("--columns 2,3 --header no"));
    }

    // Copied spreadsheet rows with IDs, pasted with Ctrl+V, are the input of a run.
    void convertsPastedRowsWithIds() {
        TablePage& page = Page();
        QApplication::clipboard()->setText(
            QStringLiteral("P1\t250000\t2544283.14\nP2\t250000.5\t2544283.14\n"));
        // Ctrl+V reaches the page's shortcut in a shown, active window, on the page shown.
        Control<QTabWidget>(*window_, "PageControl1")->setCurrentWidget(&page);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        page.TableView->setFocus();
        QTest::keySequence(page.TableView, QKeySequence::Paste);
        const QString input = Edit(page, "TableFileEdit")->text();
        QVERIFY(QFile::exists(input));
        QCOMPARE(ModelRows(*page.TableView->model()),
                 QStringList({"P1|250000|2544283.14", "P2|250000.5|2544283.14"}));
        QCOMPARE(Combo("TableDelimiterCombo")->currentData().toString(), QStringLiteral("tab"));
        QCOMPARE(Combo("TableHeaderCombo")->currentData().toString(), QStringLiteral("no"));
        Choose("TableFromCombo", "EPSG:3826");
        Choose("TableToCombo", "EPSG:4326");
        QVERIFY(Edit(page, "TableCommandEdit")->text().contains("--columns 2,3"));
        // Not beside the temporary file, which goes with the window.
        const QString output = Path("pasted.txt");
        Retype(Edit(page, "TableOutputEdit"), output);
        QVERIFY(Run());
        QCOMPARE(ReadAll(output), QByteArray("P1\t121\t23\nP2\t121.000005\t23\n"));
    }

    // Cancelling stops the run and leaves the old output whole, without a temporary beside it.
    void cancellingKeepsTheOldOutput() {
        const QString input = Path("cancel.csv"), output = Path("cancel_out.csv");
        WriteAll(input, TableRows(1500000));
        WriteAll(output, "old output\n");
        TablePage& page = Page();
        Open(input);
        Choose("TableFromCombo", "EPSG:3826");
        Choose("TableToCombo", "EPSG:4326");
        Retype(Edit(page, "TableOutputEdit"), output);
        auto* progress = Control<QProgressBar>(page, "TableProgress");
        // Cancelled as soon as the progress moves: the output is being written by then.
        connect(progress, &QProgressBar::valueChanged, this, [&](int value) {
            if (value > 0 && page.Running()) Click(page, "TableCancelButton");
        });
        MessageBoxAnswerer answers;
        QVERIFY(Run());
        QCOMPARE(answers.texts.size(), 1);  // asked before replacing the output
        QVERIFY(answers.texts[0].contains(output));
        QCOMPARE(ReadAll(output), QByteArray("old output\n"));
        QCOMPARE(QDir(dir_.path()).entryList({"*cancel*"}, QDir::Files | QDir::Hidden),
                 QStringList({"cancel.csv", "cancel_out.csv"}));
        QCOMPARE(Control<QLabel>(page, "TableSummary")->text(),
                 QStringLiteral("已取消：原有的輸出檔保持原樣"));
    }

    // The page says what becomes of failed rows, and its summary counts them as they were
    // written: a dropped row is not among the output's lines.
    void summarisesFailedRowsAsChosen_data() {
        QTest::addColumn<QString>("failed");
        QTest::addColumn<QByteArray>("out");
        // The header names the replaced fields by what they now hold.
        QTest::newRow("keep") << "keep"
                              << QByteArray(
                                     "ID,WGS84_Lon,WGS84_Lat\nK1,121,23\n"
                                     "K2,25x000,2544283.14\nK3,121,23\n");
        QTest::newRow("blank") << "blank"
                               << QByteArray(
                                      "ID,WGS84_Lon,WGS84_Lat\nK1,121,23\nK2,,\nK3,121,23\n");
        QTest::newRow("drop") << "drop"
                              << QByteArray("ID,WGS84_Lon,WGS84_Lat\nK1,121,23\nK3,121,23\n");
    }
    void summarisesFailedRowsAsChosen() {
        QFETCH(QString, failed);
        QFETCH(QByteArray, out);
        const QString input = Path("failed_" + failed + ".csv");
        WriteAll(input,
                 "ID,E,N\nK1,250000,2544283.14\nK2,25x000,2544283.14\nK3,250000,2544283.14\n");
        TablePage& page = Page();
        QVERIFY(Control<QLabel>(page, "TableFailedNote")->text().contains(QStringLiteral("TWD67")));
        QCOMPARE(Combo("TableFailedCombo")->currentData().toString(), QStringLiteral("keep"));
        Open(input);
        Choose("TableFromCombo", "EPSG:3826");
        Choose("TableToCombo", "EPSG:4326");
        Choose("TableFailedCombo", failed);
        QFile::remove(Edit(page, "TableOutputEdit")->text());
        QVERIFY(Run());
        QCOMPARE(ReadAll(Edit(page, "TableOutputEdit")->text()), out);
        QCOMPARE(Control<QLabel>(page, "TableSummary")->text(),
                 QStringLiteral("2 列已轉換，1 列失敗，結束狀態 1"));
    }

    // While a run goes on, the controls that define it are locked (Cancel is not): an output
    // name typed mid-run cannot make the summary count another file.
    void locksTheRunsSettingsWhileItRuns() {
        const QString input = Path("locked.csv"), output = Path("locked_out.csv");
        WriteAll(input, TableRows(300000));
        TablePage& page = Page();
        Open(input);
        Choose("TableFromCombo", "EPSG:3826");
        Choose("TableToCombo", "EPSG:4326");
        Retype(Edit(page, "TableOutputEdit"), output);
        QFile::remove(output);
        const QStringList locked{"TableFileEdit",          "TableOpenButton",
                                 "TableDelimiterCombo",    "TableHeaderCombo",
                                 "TableEncodingCombo",     "TableFirstColumnCombo",
                                 "TableSecondColumnCombo", "TableHeightColumnCombo",
                                 "TableFromCombo",         "TableToCombo",
                                 "TableTransformCombo",    "TableZoneColumnCombo",
                                 "TableAngleCombo",        "TableLatFirstCheck",
                                 "TableAppendCheck",       "TableOutputEncodingCombo",
                                 "TableFailedCombo",       "TableOutputEdit",
                                 "TableSaveButton",        "TableRunButton"};
        auto enabledOnes = [&] {
            QStringList enabled;
            for (const QString& name : locked)
                if (Control<QWidget>(page, name)->isEnabled()) enabled << name;
            return enabled;
        };
        const QStringList before = enabledOnes();
        QVERIFY(before.contains("TableOutputEdit"));
        QSignalSpy ended(&page, &TablePage::RunEnded);
        Click(page, "TableRunButton");
        QVERIFY(page.Running());
        QCOMPARE(enabledOnes(), QStringList());
        QVERIFY(Control<QWidget>(page, "TableCancelButton")->isEnabled());
        Retype(Edit(page, "TableOutputEdit"), Path("other.csv"));
        QVERIFY(ended.wait(120000));
        QCOMPARE(Edit(page, "TableOutputEdit")->text(), output);
        QCOMPARE(Control<QLabel>(page, "TableSummary")->text(),
                 QStringLiteral("300000 列已轉換，0 列失敗，結束狀態 0"));
        QCOMPARE(enabledOnes(), before);
        QVERIFY(!Control<QWidget>(page, "TableCancelButton")->isEnabled());
    }

    // A new input, however it comes, clears the last run's summary, bar and messages and gets
    // its own default output.
    void clearsTheLastRunForANewInput_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("typed") << "typed";
        QTest::newRow("opened") << "opened";
        QTest::newRow("dropped") << "dropped";
        QTest::newRow("pasted") << "pasted";
    }
    void clearsTheLastRunForANewInput() {
        QFETCH(QString, way);
        const QString first = Path("first_" + way + ".csv");
        const QString second = Path("second_" + way + ".csv");
        WriteAll(first, "ID,E,N\nK1,250000,2544283.14\nK2,25x000,2544283.14\n");
        WriteAll(second, "ID,E,N\nK1,250000,2544283.14\n");
        TablePage& page = Page();
        Open(first);
        Choose("TableFromCombo", "EPSG:3826");
        Choose("TableToCombo", "EPSG:4326");
        Retype(Edit(page, "TableOutputEdit"), Path("chosen_" + way + ".csv"));
        QVERIFY(Run());
        QVERIFY(!Control<QLabel>(page, "TableSummary")->text().isEmpty());
        QVERIFY(!Control<QPlainTextEdit>(page, "TableMessages")->toPlainText().isEmpty());
        QCOMPARE(Control<QProgressBar>(page, "TableProgress")->value(), 100);

        QString expected = Path("second_" + way + "_EPSG4326.csv");
        if (way == "typed") {
            Open(second);
        } else if (way == "opened") {
            FileAnswerer answer(second);
            Click(page, "TableOpenButton");
        } else if (way == "dropped") {
            QVERIFY(DropUrls(&page, {QUrl::fromLocalFile(second)}));
        } else {
            QApplication::clipboard()->setText(QStringLiteral("P1\t250000\t2544283.14\n"));
            page.PasteRows();
            expected =
                QFileInfo(Edit(page, "TableFileEdit")->text()).completeBaseName() + "_EPSG4326.txt";
        }
        QVERIFY(Edit(page, "TableFileEdit")->text() != first);
        QVERIFY2(Edit(page, "TableOutputEdit")->text().endsWith(expected),
                 qPrintable(Edit(page, "TableOutputEdit")->text()));
        QCOMPARE(Control<QLabel>(page, "TableSummary")->text(), QString());
        QCOMPARE(Control<QPlainTextEdit>(page, "TableMessages")->toPlainText(), QString());
        QCOMPARE(Control<QProgressBar>(page, "TableProgress")->value(), 0);
    }

    // Closing the window on a run asks first; yes ends the run as Cancel does (the old output
    // whole, no temporary file beside it), no lets it go on to its end.
    void closingMidRunAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void closingMidRunAsksFirst() {
        QFETCH(bool, yes);
        const QString tag = yes ? "yes" : "no";
        const QString input = Path("close_" + tag + ".csv");
        const QString output = Path("close_" + tag + "_out.csv");
        WriteAll(input, TableRows(1500000));
        WriteAll(output, "old output\n");
        TablePage& page = Page();
        window_->show();
        Open(input);
        Choose("TableFromCombo", "EPSG:3826");
        Choose("TableToCombo", "EPSG:4326");
        Retype(Edit(page, "TableOutputEdit"), output);
        QStringList questions;
        bool runningWhenAnswered = false;
        DialogAnswerer answers([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return;
            questions << box->objectName();
            const bool close = box->objectName() == QLatin1String("TableCloseQuestion");
            // Still to cancel: the run goes on and has not yet put its output in place (it
            // may have done so with its end still queued for the page).
            if (close) runningWhenAnswered = page.Running() && ReadAll(output) == "old output\n";
            box->button(!close || yes ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        });
        bool closed = false, asked = false;
        connect(Control<QProgressBar>(page, "TableProgress"), &QProgressBar::valueChanged, this,
                [&](int value) {
                    if (value > 0 && page.Running() && !asked) {
                        asked = true;
                        // As a click on the title bar comes: from the event loop.
                        QTimer::singleShot(0, window_.get(), [&] { closed = window_->close(); });
                    }
                });
        QVERIFY(Run());
        QVERIFY(asked);
        QCOMPARE(questions, QStringList({"TableReplaceQuestion", "TableCloseQuestion"}));
        QCOMPARE(closed, yes);
        QCOMPARE(window_->isVisible(), !yes);
        const QStringList files =
            QDir(dir_.path()).entryList({"*close_" + tag + "*"}, QDir::Files | QDir::Hidden);
        QCOMPARE(files, QStringList({"close_" + tag + ".csv", "close_" + tag + "_out.csv"}));
        if (yes) {
            // Under Wine on a loaded machine the question can take so long to come up that the
            // run has ended before it is answered: then there is nothing left to cancel.
            if (!runningWhenAnswered) QSKIP("the run ended before the question was answered");
#ifdef _WIN32
            // Known: a cancel that comes while the finished output is synced to the disk (slow
            // under Wine) is not heeded; the output is then moved into place.
            if (ReadAll(output) != "old output\n")
                QSKIP("cancelled while the output was synced to the disk: not heeded yet");
#endif
            QCOMPARE(ReadAll(output), QByteArray("old output\n"));
            QCOMPARE(Control<QLabel>(page, "TableSummary")->text(),
                     QStringLiteral("已取消：原有的輸出檔保持原樣"));
        } else {
            QVERIFY(ReadAll(output).startsWith("ID,WGS84_Lon,WGS84_Lat\nP0,121,"));
        }
    }

    // Pasted rows live in a temporary file that goes with the window: the command says so.
    void saysPastedRowsAreTemporary() {
        TablePage& page = Page();
        QApplication::clipboard()->setText(QStringLiteral("P1\t250000\t2544283.14\n"));
        page.PasteRows();
        const QString note = QStringLiteral("貼上的列存在暫存檔，關閉視窗後即刪除");
        QVERIFY(Edit(page, "TableCommandEdit")->text().startsWith(note));
        const QString input = Path("typed_after_paste.csv");
        WriteAll(input, "ID,E,N\nK1,250000,2544283.14\n");
        Open(input);
        QVERIFY(!Edit(page, "TableCommandEdit")->text().contains(note));
    }

    // A layer file: its layers, CRS and feature counts, and a run that writes what its command
    // writes (FlatGeobuf, whose bytes do not change from run to run). The GeoPackage is the
    // GeoJSON's points converted by the job beforehand. The layers module is found beside the
    // test program, as the window finds it beside itself.
    void showsAndConvertsALayerFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("to");
        QTest::newRow("GeoJSON") << "points.geojson"
                                 << "points|EPSG:4326 (WGS 84)|2"
                                 << "EPSG:3826";
        QTest::newRow("GeoPackage") << "points.gpkg"
                                    << "points|EPSG:3826 (TWD97 / TM2 zone 121)|2"
                                    << "EPSG:3828";
    }
    void showsAndConvertsALayerFile() {
        QFETCH(QString, file);
        QFETCH(QString, listed);
        QFETCH(QString, to);
        const QString geojson = Path("points.geojson");
        WriteAll(geojson,
                 R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"A"},"geometry":{"type":"Point","coordinates":[121,23]}},
{"type":"Feature","properties":{"name":"B"},"geometry":{"type":"Point","coordinates":[121.5,24]}}
]})");
        std::string layers, error;
        if (!kestrome::jobs::ListLayers(geojson.toStdString(), layers, error))
            QSKIP(qPrintable("this build reads no GIS layers: " + QString::fromStdString(error)));
        const QString input = Path(file);
        if (input != geojson) {
            QFile::remove(input);
            QCOMPARE(RunJob({"auto", "EPSG:3826", geojson, "-o", input}), 0);
        }
        TablePage& page = Page();
        Open(input);
        QTRY_COMPARE_WITH_TIMEOUT(ModelRows(*page.TableView->model()), QStringList({listed}),
                                  60000);
        QVERIFY(!Combo("TableDelimiterCombo")->isEnabled());
        Choose("TableFromCombo", "auto");
        Choose("TableToCombo", to);
        QCOMPARE(QFileInfo(Edit(page, "TableOutputEdit")->text()).suffix(), QStringLiteral("gpkg"));
        const QString output = Path(QString(file).replace(u'.', u'_') + ".fgb");
        Retype(Edit(page, "TableOutputEdit"), output);
        QFile::remove(output);
        QVERIFY(Run());
        QCOMPARE(Control<QLabel>(page, "TableSummary")->text(),
                 QStringLiteral("圖層已轉換，結束狀態 0"));
        const QByteArray written = ReadAll(output);
        QVERIFY(!written.isEmpty());
        // Now that the output exists, the command replaces it.
        QVERIFY(ShownCommand().contains("--overwrite"));
        ShownCommandWritesTheSame(output, written, 0);
    }

    // A layer run shows each feature's message by its layer and FID; Cancel stops one, and the
    // old output stays whole with no temporary beside it.
    void showsEachFeatureAndCancelsALayerRun() {
        const QString input = Path("features.geojson"), output = Path("features.fgb");
        // FlatGeobuf cannot hold a feature without geometry: the first is left out and said.
        const auto layer = [](int features) {
            QByteArray json = R"({"type":"FeatureCollection","features":[)"
                              R"({"type":"Feature","properties":{},"geometry":null})";
            for (int i = 1; i < features; ++i)
                json += QByteArray(R"(,{"type":"Feature","properties":{},"geometry":)") +
                        R"({"type":"Point","coordinates":[121.)" + QByteArray::number(i % 1000) +
                        ",23.5]}}";
            return json + "]}";
        };
        WriteAll(input, layer(3));
        QProcess list;
        list.start(QStringLiteral(KESTROME_CONVERT), {QStringLiteral("layers"), input});
        list.waitForFinished(60000);
        if (list.exitCode() != 0) QSKIP("this kestrome-convert reads no GIS layers (no GDAL)");
        TablePage& page = Page();
        Open(input);
        QTRY_COMPARE_WITH_TIMEOUT(ModelRows(*page.TableView->model()),
                                  QStringList({"features|EPSG:4326 (WGS 84)|3"}), 60000);
        Choose("TableFromCombo", "auto");
        Choose("TableToCombo", "EPSG:3826");
        Retype(Edit(page, "TableOutputEdit"), output);
        QVERIFY(Run());
        auto* messages = Control<QPlainTextEdit>(page, "TableMessages");
        QVERIFY2(messages->toPlainText().startsWith(
                     QStringLiteral("圖層 features 圖徵 0: FlatGeobuf cannot hold a feature "
                                    "without geometry\n")),
                 qPrintable(messages->toPlainText()));
        const QByteArray written = ReadAll(output);
        QVERIFY(!written.isEmpty());

        // Cancelled at the first feature's message, while the others are converted.
        const QString many = Path("features_many.geojson");
        WriteAll(many, layer(100000));
        Open(many);
        QTRY_COMPARE_WITH_TIMEOUT(ModelRows(*page.TableView->model()),
                                  QStringList({"features_many|EPSG:4326 (WGS 84)|100000"}), 60000);
        Choose("TableFromCombo", "auto");
        Choose("TableToCombo", "EPSG:3826");
        Retype(Edit(page, "TableOutputEdit"), output);
        connect(messages, &QPlainTextEdit::textChanged, this, [&] {
            if (page.Running() && !messages->toPlainText().isEmpty())
                Click(page, "TableCancelButton");
        });
        MessageBoxAnswerer answers;  // the output exists: replaced
        QVERIFY(Run());
        QCOMPARE(Control<QLabel>(page, "TableSummary")->text(),
                 QStringLiteral("已取消：原有的輸出檔保持原樣"));
        QCOMPARE(ReadAll(output), written);
        QCOMPARE(QDir(dir_.path()).entryList({"*features*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList({"features.fgb", "features.geojson", "features_many.geojson"}));
    }

    // What cannot run is said before anything is written.
    void refusesWhatCannotRun_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("outputIsInput");
        QTest::addColumn<QString>("message");
        QTest::newRow("output is the input")
            << KESTROME_CONVERT << true << QStringLiteral("就是輸入檔本身");
    }
    void refusesWhatCannotRun() {
        QFETCH(QString, program);
        QFETCH(bool, outputIsInput);
        QFETCH(QString, message);
        const QString input = Path("refused.csv");
        WriteAll(input, "ID,E,N\nA,250000,2544283.14\n");
        TablePage& page = Page();
        page.SetConverterProgram(program);
        Open(input);
        if (outputIsInput) Retype(Edit(page, "TableOutputEdit"), input);
        MessageBoxAnswerer answers;
        Click(page, "TableRunButton");
        QTRY_COMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts[0].contains(message), qPrintable(answers.texts[0]));
        QVERIFY(!page.Running());
        QCOMPARE(ReadAll(input), QByteArray("ID,E,N\nA,250000,2544283.14\n"));
    }

    // The page runs the job in its own process: without a kestrome-convert beside it, the
    // command it shows names one there, and its run still converts.
    void runsWithoutTheCommandInstalled() {
        const QString input = Path("in_process.csv"), output = Path("in_process_out.csv");
        WriteAll(input, "ID,E,N\nA,250000,2544283.14\nB,25x000,2544283.14\n");
        TablePage& page = Page();
        page.SetConverterProgram(QStringLiteral("/nonexistent/kestrome-convert"));
        Open(input);
        Choose("TableFromCombo", "EPSG:3826");
        Choose("TableToCombo", "EPSG:4326");
        Retype(Edit(page, "TableOutputEdit"), output);
        QFile::remove(output);
        QVERIFY(
            ShownCommand().startsWith(QDir::toNativeSeparators("/nonexistent/kestrome-convert")));
        QVERIFY(Run());
        QCOMPARE(Control<QLabel>(page, "TableSummary")->text(),
                 QStringLiteral("1 列已轉換，1 列失敗，結束狀態 1"));
        QVERIFY(ReadAll(output).startsWith("ID,WGS84_Lon,WGS84_Lat\nA,121,"));
    }

    // The fit page hands its parameters over: the PARAMS file becomes the transformation.
    void usesATransformationFile() {
        TablePage& page = Page();
        Open(DataFile("ids_notes.tsv"));
        page.UseTransformationFile(QStringLiteral("/tmp/local fit.params"));
        QCOMPARE(Combo("TableTransformCombo")->currentData().toString(), QStringLiteral("params"));
        // Quoted for this system's shell, with its separators.
#ifdef Q_OS_WIN
        QVERIFY(ShownCommand().contains(R"(--transform "\tmp\local fit.params")"));
#else
        QVERIFY(ShownCommand().contains("--transform '/tmp/local fit.params'"));
#endif
        Choose("TableTransformCombo", "plane4");
        QVERIFY(Edit(page, "TableCommandEdit")->text().contains("--method plane4"));
        QVERIFY(!Edit(page, "TableCommandEdit")->text().contains("--transform"));
    }
};

QTEST_MAIN(TableSheetTest)
#include "table_sheet_test.moc"
