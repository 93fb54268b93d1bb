// The page 共同點擬合 (FitSheet), driven through its controls' names: it saves what
// `kestrome-convert fit -o` saves, also with points left out, marks undetermined parameters and
// outliers, asks before saving or using such a fit, sorts its residuals by number, takes dropped
// files and pasted rows, and hands the saved file on.
#include "pages/fit_sheet.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QWheelEvent>
#include <cmath>

#include "gui_test_support.h"

using namespace kestrome_test;

namespace {

QString Fixture(const char* name) {
    return QStringLiteral(KESTROME_TEST_DATA "/fit/") + QLatin1String(name);
}

QByteArray FixtureBytes(const char* name) { return ReadFile(Fixture(name)); }

// Runs kestrome-convert with `args`; its exit status.
int Convert(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(KESTROME_CONVERT), args);
    if (!process.waitForFinished(60000)) qFatal("kestrome-convert did not finish");
    return process.exitCode();
}

// A column's texts in the order the view shows them.
QStringList Column(const QTableView* view, int column) {
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->data(model->index(r, column)).toString();
    return texts;
}

int ColumnNamed(const QTableView* view, const QString& caption) {
    const QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption) return c;
    qFatal("no column %s", qPrintable(caption));
}

// Its output, exit status and standard error.
struct Converted {
    QByteArray Out, Err;
    int Status = -1;
};
Converted ConvertOutput(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(KESTROME_CONVERT), args);
    if (!process.waitForFinished(60000)) qFatal("kestrome-convert did not finish");
    return {process.readAllStandardOutput(), process.readAllStandardError(), process.exitCode()};
}

// Unchecks the residual rows of these points, as a click on their check boxes does.
void LeaveOut(QTableView* view, const QStringList& names) {
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString name = model->data(model->index(r, 1)).toString();
        if (names.contains(name))
            QVERIFY(model->setData(model->index(r, 0), Qt::Unchecked, Qt::CheckStateRole));
    }
}

// Answers the question box with `answer`, recording its text, and a file dialog with `file`.
class QuestionAnswerer : public DialogAnswerer {
  public:
    QuestionAnswerer(QMessageBox::StandardButton answer, const QString& file)
        : DialogAnswerer([this, answer, file](QWidget* modal) {
              if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                  if (QAbstractButton* button = box->button(answer)) {
                      Questions << box->text();
                      button->click();
                  } else {
                      Errors << box->text();
                      box->done(QMessageBox::Ok);
                  }
              } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                  // A slow platform (Wine) shows the same dialog again before the queued
                  // accept has run: count dialogs, not looks.
                  if (seen_.contains(dialog)) return;
                  seen_.insert(dialog);
                  ++FileDialogs;
                  AnswerFileDialog(dialog, file);
              }
          }) {}
    QStringList Questions, Errors;
    int FileDialogs = 0;

  private:
    QSet<QObject*> seen_;
};

// Whether the widget, as drawn, has a pixel of `colour`.
bool Shows(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

}  // namespace

class FitSheetTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QTemporaryDir settingsDir_;

    static QSettings Settings() {
        return QSettings(QSettings::IniFormat, QSettings::UserScope,
                         QCoreApplication::organizationName(), QCoreApplication::applicationName());
    }

    // The window on the fit page with `file` chosen and `model` selected.
    struct Page {
        TForm1 window;
        QWidget* Sheet = Control(window, "FitSheet");

        void Choose(const QString& file, const QString& model) {
            Edit(window, "FitFileEdit")->setText(file);
            auto* combo = Control<QComboBox>(window, "FitModelCombo");
            combo->setCurrentIndex(combo->findData(model));
            QCOMPARE(combo->currentData().toString(), model);
        }
        void Run() { Click(window, "FitRunButton"); }
        QTableView* View(const char* name) { return Control<QTableView>(window, name); }
    };

  private slots:
    // Settings go to a temporary store, never the user's.
    void initTestCase() {
        QVERIFY(settingsDir_.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
        QApplication::setApplicationName(QStringLiteral("kestrome"));
        QApplication::setOrganizationName(QStringLiteral("KestromeTest"));
    }
    void init() { Settings().clear(); }
    void cleanup() { ResetParameters(); }

    // The added page comes after the thirteen, and the window still opens on 關於.
    void pageFollowsTheSpecifiedPages() {
        TForm1 window;
        auto* pages = Control<QTabWidget>(window, "PageControl1");
        const int at = pages->indexOf(Control(window, "FitSheet"));
        QVERIFY(at >= 13);
        QCOMPARE(pages->tabText(at), QStringLiteral("共同點擬合"));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet9"));
        for (const char* name :
             {"FitFileEdit", "FitOpenButton", "FitModelCombo", "FitRunButton", "FitParameterView",
              "FitResidualView", "FitPlot", "FitSaveButton", "FitUseButton"})
            QVERIFY2(!Control(window, QLatin1String(name))->toolTip().isEmpty(), name);
    }

    // The model captions are long: the page must not widen the window beyond its first width.
    void pageKeepsTheWindowsFirstWidth() {
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.width(), 871);
        QVERIFY(Control(window, "FitSheet")->minimumSizeHint().width() <= 871);
    }

    // FitSaveButton writes the bytes `fit … -o` writes, for every model and on another central
    // meridian.
    void saveEqualsTheCommandLine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("meridian");
        QTest::addColumn<QString>("doubt");  // what the question before saving names, if any
        QTest::newRow("shift3") << "taiwan9.txt"
                                << "shift3"
                                << "121"
                                << "";
        QTest::newRow("helmert7") << "taiwan9.txt"
                                  << "helmert7"
                                  << "121"
                                  << "tx, ty, tz, rx, ry, rz, ds";
        QTest::newRow("plane4") << "outlier.tsv"
                                << "plane4"
                                << "121"
                                << "M05";
        QTest::newRow("affine6") << "outlier.tsv"
                                 << "affine6"
                                 << "121"
                                 << "M05";
        QTest::newRow("plane4 on 119") << "outlier.tsv"
                                       << "plane4"
                                       << "119"
                                       << "M05";
    }
    void saveEqualsTheCommandLine() {
        QFETCH(QString, fixture);
        QFETCH(QString, model);
        QFETCH(QString, meridian);
        QFETCH(QString, doubt);
        const QString common = WriteFile(dir_, fixture, FixtureBytes(qPrintable(fixture)));
        Page page;
        Retype(Edit(page.window, "LabeledEdit1"), meridian);
        page.Choose(common, model);
        page.Run();
        const QString saved = dir_.filePath(model + meridian + ".page.txt");
        {
            FileAnswerer answer(saved);  // answers the question Yes
            Click(page.window, "FitSaveButton");
            QCOMPARE(answer.Messages.size(), doubt.isEmpty() ? 0 : 1);
            if (!doubt.isEmpty())
                QVERIFY2(answer.Messages.first().contains(doubt),
                         qPrintable(answer.Messages.first()));
        }
        const QString cli = dir_.filePath(model + meridian + ".cli.txt");
        QCOMPARE(Convert({QStringLiteral("fit"), common, QStringLiteral("--model"), model,
                          QStringLiteral("-m"), meridian, QStringLiteral("-o"), cli}),
                 0);
        QVERIFY(ReadFile(cli).startsWith("# Kestrome transformation parameters"));
        QCOMPARE(ReadFile(saved), ReadFile(cli));
    }

    // Helmert7 over nine marks across Taiwan: every parameter's standard error is hundreds of
    // metres (or tens of arc-seconds): each is marked; shift3 over the same marks is not.
    void undeterminedParametersAreMarked_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("notes");
        const QString u = QStringLiteral("無法決定");
        QTest::newRow("helmert7") << "helmert7" << QStringList{u, u, u, u, u, u, u};
        QTest::newRow("shift3") << "shift3" << QStringList{"", "", ""};
    }
    void undeterminedParametersAreMarked() {
        QFETCH(QString, model);
        QFETCH(QStringList, notes);
        Page page;
        page.Choose(Fixture("taiwan9.txt"), model);
        page.Run();
        QTableView* view = page.View("FitParameterView");
        QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("備註"))), notes);
        const QStringList errors = Column(view, ColumnNamed(view, QStringLiteral("標準誤差")));
        QCOMPARE(errors.size(), notes.size());
        if (model == "helmert7") QCOMPARE(errors.first(), QStringLiteral("± 1.05E3"));
    }

    // The fifth mark, moved by 0.67 m, is the one outlier: in the table and in the plot's colour.
    void outlierIsMarkedInTableAndPlot() {
        Page page;
        page.Choose(Fixture("outlier.tsv"), "plane4");
        page.Run();
        QTableView* view = page.View("FitResidualView");
        QStringList want(9, QString());
        want[4] = QStringLiteral("離群點");
        QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("離群"))), want);
        QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("點名")))[4], QStringLiteral("M05"));
        auto* plot = Control<kestrome::FitPlot>(page.window, "FitPlot");
        plot->resize(400, 300);
        QVERIFY(Shows(plot, kestrome::FitPlot::OutlierColour()));
        QVERIFY(Control<QLabel>(page.window, "FitSummaryLabel")
                    ->text()
                    .contains(QStringLiteral("離群點 1 個")));

        // Without the outlier: no mark, nothing in the outlier colour.
        page.Choose(Fixture("taiwan9.txt"), "plane4");
        page.Run();
        QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("離群"))),
                 QStringList(9, QString()));
        QVERIFY(!Shows(plot, kestrome::FitPlot::OutlierColour()));
    }

    // A click on a header sorts by the numbers, not their text ("-0.1571" before "-0.0873").
    void residualsSortByNumber_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("dE") << "dE";
        QTest::newRow("leave-one-out length") << QStringLiteral("剔除長度");
        QTest::newRow("name") << QStringLiteral("點名");
    }
    void residualsSortByNumber() {
        QFETCH(QString, caption);
        Page page;
        page.Choose(Fixture("outlier.tsv"), "plane4");
        page.Run();
        QTableView* view = page.View("FitResidualView");
        const int column = ColumnNamed(view, caption);
        QCOMPARE(Column(view, 0), QString("1 2 3 4 5 6 7 8 9").split(' '));  // file order
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            view->sortByColumn(column, order);
            const QStringList texts = Column(view, column);
            for (int r = 1; r < texts.size(); ++r) {
                const bool inOrder = caption == QStringLiteral("點名")
                                         ? texts[r - 1] < texts[r]
                                         : texts[r - 1].toDouble() < texts[r].toDouble();
                QVERIFY2(inOrder == (order == Qt::AscendingOrder), qPrintable(texts.join(' ')));
            }
        }
        view->sortByColumn(ColumnNamed(view, QStringLiteral("剔除長度")), Qt::DescendingOrder);
        QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("點名"))).first(),
                 QStringLiteral("M05"));
    }

    // Rows copied from a spreadsheet, pasted with Ctrl+V outside the file name box, are fitted
    // as the file would be; Ctrl+V in the box pastes text into it.
    void pastedRowsAreFitted() {
        Page page;
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        Control<QTabWidget>(page.window, "PageControl1")->setCurrentWidget(page.Sheet);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(FixtureBytes("outlier.tsv")));
        QTableView* residuals = page.View("FitResidualView");
        residuals->setFocus();
        QTest::keyClick(residuals, Qt::Key_V, Qt::ControlModifier);
        QLineEdit* file = Edit(page.window, "FitFileEdit");
        QCOMPARE(file->text(), QString());
        QCOMPARE(file->placeholderText(), QStringLiteral("已貼上 10 列"));
        page.Choose(QString(), "affine6");
        page.Run();
        QCOMPARE(Column(residuals, ColumnNamed(residuals, QStringLiteral("點名"))).size(), 9);

        const QString saved = dir_.filePath("pasted.txt");
        {
            FileAnswerer answer(saved);
            Click(page.window, "FitSaveButton");
        }
        QVERIFY(ReadFile(saved).contains("# fitted from 9 common points in pasted rows\n"));

        QGuiApplication::clipboard()->setText(QStringLiteral("/tmp/x.txt"));
        file->setFocus();
        QTest::keyClick(file, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(file->text(), QStringLiteral("/tmp/x.txt"));
    }

    void droppedFileIsTaken() {
        Page page;
        QVERIFY(DropUrls(page.View("FitParameterView")->viewport(),
                         {QUrl::fromLocalFile(Fixture("taiwan9.txt"))}));
        QTRY_COMPARE(Edit(page.window, "FitFileEdit")->text(),
                     QDir::toNativeSeparators(Fixture("taiwan9.txt")));
    }

    // The wheel zooms about the pointer: the scale bar shortens; a double click shows all again.
    void wheelZoomsThePlot() {
        Page page;
        page.Choose(Fixture("taiwan9.txt"), "shift3");
        page.Run();
        auto* plot = Control<kestrome::FitPlot>(page.window, "FitPlot");
        plot->resize(400, 300);
        const QString before = plot->ScaleBarText();
        QCOMPARE(before, QStringLiteral("100 km"));
        QVERIFY(plot->Exaggeration() >= 1000);
        for (int i = 0; i < 8; ++i) {
            QWheelEvent wheel(QPointF(200, 150), plot->mapToGlobal(QPointF(200, 150)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(plot, &wheel);
        }
        QVERIFY(plot->Zoom() > 5);
        QCOMPARE(plot->ScaleBarText(), QStringLiteral("20 km"));
        QTest::mouseDClick(plot, Qt::LeftButton);
        QCOMPARE(plot->Zoom(), 1.0);
        QCOMPARE(plot->ScaleBarText(), before);
    }

    // FitUseButton saves a fit not yet saved, then hands the file on; a saved fit goes as it is.
    void useSavesAndHandsTheFileOn() {
        Page page;
        auto* sheet = qobject_cast<kestrome::FitSheet*>(page.Sheet);
        QStringList used;
        sheet->SetTransformationUser([&](const QString& path) { used << path; });
        auto* use = Control<QPushButton>(page.window, "FitUseButton");
        QVERIFY(!use->isEnabled());
        page.Choose(Fixture("outlier.tsv"), "plane4");
        page.Run();
        QVERIFY(use->isEnabled());
        const QString saved = dir_.filePath("used.txt");
        {
            FileAnswerer answer(saved);
            Click(page.window, "FitUseButton");
        }
        QCOMPARE(used, QStringList{saved});
        QVERIFY(ReadFile(saved).contains("model plane4\n"));
        FileAnswerer none{QString()};
        Click(page.window, "FitUseButton");
        QCOMPARE(none.Shown, 0);
        QCOMPARE(used, (QStringList{saved, saved}));
    }

    // In the window the saved file becomes the table page's transformation, shown in its
    // command line, and the table page comes up.
    void useMakesItTheTablePagesTransformation() {
        Page page;
        page.Choose(Fixture("outlier.tsv"), "plane4");
        page.Run();
        const QString saved = dir_.filePath("for-table.txt");
        {
            FileAnswerer answer(saved);
            Click(page.window, "FitUseButton");
        }
        auto* pages = Control<QTabWidget>(page.window, "PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TableSheet"));
        QCOMPARE(Edit(page.window, "TableParamsEdit")->text(), saved);
        // The command shows file names as the system writes them (backslashes on Windows).
        QVERIFY(Edit(page.window, "TableCommandEdit")
                    ->text()
                    .contains(QDir::toNativeSeparators(saved)));
    }

    // Errors reach the one error report; a failed fit leaves nothing to save.
    void errorsAreReported_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << ""
                                 << "shift3"
                                 << QStringLiteral(
                                        "請選擇共同點檔案、將檔案拖放到本頁，或貼上資料列.");
        QTest::newRow("missing") << "/nonexistent/common.txt"
                                 << "shift3"
                                 << "Cannot open file /nonexistent/common.txt.";
        QTest::newRow("bad line") << Fixture("../cli/grs67_tm2.txt") << "shift3"
                                  << Fixture("../cli/grs67_tm2.txt") +
                                         ":1: expected a name and four coordinates, found 2 "
                                         "items.";
    }
    void errorsAreReported() {
        QFETCH(QString, file);
        QFETCH(QString, model);
        QFETCH(QString, message);
        Page page;
        page.Choose(file, model);
        MessageBoxAnswerer boxes;
        page.Run();
        QCOMPARE(boxes.texts, QStringList{message});
        QVERIFY(!Control<QPushButton>(page.window, "FitSaveButton")->isEnabled());
    }

    // The parameters never replace the common points they were fitted from.
    void saveKeepsTheInput() {
        const QByteArray bytes = FixtureBytes("taiwan9.txt");
        const QString common = WriteFile(dir_, "keep.txt", bytes);
        Page page;
        page.Choose(common, "shift3");
        page.Run();
        FileAnswerer answer(common);
        Click(page.window, "FitSaveButton");
        QCOMPARE(answer.Messages.size(), 2);  // "replace it?", then the refusal
        QCOMPARE(answer.Messages.last(), QStringLiteral("參數檔會取代共同點檔案 ") + common + ".");
        QCOMPARE(ReadFile(common), bytes);
    }

    // The open and save dialogs each start in the folder of their last file, also in a later
    // run.
    void dialogsRememberTheirFolders_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::newRow("open") << "FitOpenButton"
                              << "folders/fit";
        QTest::newRow("save") << "FitSaveButton"
                              << "folders/params";
    }
    void dialogsRememberTheirFolders() {
        QFETCH(QString, button);
        QFETCH(QString, key);
        QTemporaryDir folder;
        const QString file =
            WriteFile(folder, QStringLiteral("common.txt"), FixtureBytes("taiwan9.txt"));
        {
            Page page;
            page.Choose(Fixture("taiwan9.txt"), "shift3");
            page.Run();
            FileAnswerer answer(button == "FitSaveButton" ? folder.filePath("params.txt") : file);
            Click(page.window, button);
        }
        QCOMPARE(Settings().value(key).toString(), QDir(folder.path()).absolutePath());
        Page later;
        // A file's parameters are proposed beside it: pasted rows have no folder of their own.
        if (button == "FitSaveButton")
            qobject_cast<kestrome::FitSheet*>(later.Sheet)
                ->TakePastedRows(QString::fromUtf8(FixtureBytes("taiwan9.txt")));
        else
            later.Choose(Fixture("taiwan9.txt"), "shift3");
        later.Run();
        Edit(later.window, "FitFileEdit")->clear();
        QString shownFolder;
        {
            DialogAnswerer cancel([&](QWidget* modal) {
                if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                    shownFolder = dialog->directory().absolutePath();
                    dialog->reject();
                }
            });
            Click(later.window, button);
        }
        QCOMPARE(shownFolder, QDir(folder.path()).absolutePath());
    }

    // Every point has a check box, checked; unchecked points are left out of the next fit, which
    // saves the bytes `fit --exclude` writes. A point left out keeps its row: its distance from
    // the new fit, as the command line reports it, and a mark.
    void leaveOutAndFitAgainEqualsTheCommandLine_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("leftOut");  // in the file's order
        QTest::newRow("plane4 without the outlier") << "plane4" << QStringList{"M05"};
        QTest::newRow("affine6 without two") << "affine6" << QStringList{"M02", "M07"};
        QTest::newRow("helmert7 without one") << "helmert7" << QStringList{"M09"};
    }
    void leaveOutAndFitAgainEqualsTheCommandLine() {
        QFETCH(QString, model);
        QFETCH(QStringList, leftOut);
        const QString common =
            WriteFile(dir_, QStringLiteral("exclude.tsv"), FixtureBytes("outlier.tsv"));
        Page page;
        page.Choose(common, model);
        page.Run();
        QTableView* view = page.View("FitResidualView");
        const QAbstractItemModel* rows = view->model();
        for (int r = 0; r < rows->rowCount(); ++r) {
            QVERIFY(rows->flags(rows->index(r, 0)) & Qt::ItemIsUserCheckable);
            QCOMPARE(rows->data(rows->index(r, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        }
        LeaveOut(view, leftOut);
        page.Run();

        const QStringList names = Column(view, ColumnNamed(view, QStringLiteral("點名")));
        QCOMPARE(names.size(), 9);
        const Converted cli =
            ConvertOutput({QStringLiteral("fit"), common, QStringLiteral("--model"), model,
                           QStringLiteral("--exclude"), leftOut.join(u','), QStringLiteral("-o"),
                           dir_.filePath("exclude.cli.txt")});
        QCOMPARE(cli.Status, 0);
        const QString report = QString::fromUtf8(cli.Out);
        const QString leftOutPart = report.mid(report.indexOf("Left out of the fit"));
        for (int r = 0; r < names.size(); ++r) {
            const bool out = leftOut.contains(names[r]);
            QCOMPARE(rows->data(rows->index(r, 0), Qt::CheckStateRole).toInt(),
                     int(out ? Qt::Unchecked : Qt::Checked));
            QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("離群")))[r] ==
                         QStringLiteral("已排除"),
                     out);
            if (!out) continue;
            // The command line's line for it: name, dE, dN, length.
            const QString line = leftOutPart.mid(leftOutPart.indexOf(u'\n' + names[r] + u' ') + 1)
                                     .section(u'\n', 0, 0);
            QCOMPARE(line.split(u' ', Qt::SkipEmptyParts),
                     (QStringList{names[r], Column(view, ColumnNamed(view, "dE"))[r],
                                  Column(view, ColumnNamed(view, "dN"))[r],
                                  Column(view, ColumnNamed(view, QStringLiteral("長度")))[r]}));
            QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("剔除長度")))[r],
                     QStringLiteral("-"));
        }
        auto* summary = Control<QLabel>(page.window, "FitSummaryLabel");
        QVERIFY2(
            summary->text().startsWith(model + QStringLiteral("，") +
                                       QString::number(9 - leftOut.size()) + QStringLiteral(" 點")),
            qPrintable(summary->text()));
        QVERIFY2(summary->text().contains(leftOut.join(QStringLiteral(", "))),
                 qPrintable(summary->text()));

        const QString saved = dir_.filePath("exclude.page.txt");
        {
            FileAnswerer answer(saved);
            Click(page.window, "FitSaveButton");
        }
        QCOMPARE(ReadFile(saved), ReadFile(dir_.filePath("exclude.cli.txt")));
        QVERIFY(ReadFile(saved).contains("\n# left out of the fit: " + leftOut.join(u',').toUtf8() +
                                         "\n"));

        // Checked again, the point is fitted again: the whole file's fit.
        QAbstractItemModel* editable = view->model();
        for (int r = 0; r < editable->rowCount(); ++r)
            editable->setData(editable->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        QVERIFY(summary->text().contains(QStringLiteral("按「擬合」")));
        page.Run();
        QVERIFY2(summary->text().startsWith(model + QStringLiteral("，9 點")),
                 qPrintable(summary->text()));
        QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("離群")))
                     .filter(QStringLiteral("已排除")),
                 QStringList());
    }

    // Another file starts with every point checked; a fit that fails checks them all again.
    void anotherFileOrAFailedFitChecksEveryPoint() {
        Page page;
        page.Choose(Fixture("outlier.tsv"), "plane4");
        page.Run();
        QTableView* view = page.View("FitResidualView");
        LeaveOut(view, {"M01", "M02", "M03", "M04", "M05", "M06", "M07"});
        {
            MessageBoxAnswerer boxes;
            page.Run();
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY(boxes.texts.first().startsWith("plane4 needs at least 3 common points"));
        }
        page.Run();
        QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("離群")))
                     .filter(QStringLiteral("已排除")),
                 QStringList());
        LeaveOut(view, {"M05"});
        qobject_cast<kestrome::FitSheet*>(page.Sheet)->TakeFile(Fixture("outlier.tsv"));
        page.Run();
        QCOMPARE(Column(view, ColumnNamed(view, QStringLiteral("離群")))
                     .filter(QStringLiteral("已排除")),
                 QStringList());
    }

    // FitSaveButton and FitUseButton ask first when a point is an outlier or a parameter is
    // undetermined; No keeps the fit unsaved and unused, Yes goes on and is not asked again.
    void doubtfulFitAsksFirst_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("leftOut");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("named");  // what the question names; empty: no question
        QTest::newRow("outlier, save")
            << "outlier.tsv"
            << "plane4" << QStringList() << "FitSaveButton" << QStringList{"M05"};
        QTest::newRow("outlier, use")
            << "outlier.tsv"
            << "plane4" << QStringList() << "FitUseButton" << QStringList{"M05"};
        QTest::newRow("undetermined, save")
            << "taiwan9.txt"
            << "helmert7" << QStringList() << "FitSaveButton" << QStringList{"tx", "ds"};
        QTest::newRow("undetermined, use")
            << "taiwan9.txt"
            << "helmert7" << QStringList() << "FitUseButton" << QStringList{"rz"};
        QTest::newRow("outlier left out")
            << "outlier.tsv"
            << "plane4" << QStringList{"M05"} << "FitSaveButton" << QStringList();
        QTest::newRow("sound fit") << "taiwan9.txt"
                                   << "shift3" << QStringList() << "FitUseButton" << QStringList();
    }
    void doubtfulFitAsksFirst() {
        QFETCH(QString, fixture);
        QFETCH(QString, model);
        QFETCH(QStringList, leftOut);
        QFETCH(QString, button);
        QFETCH(QStringList, named);
        Page page;
        auto* sheet = qobject_cast<kestrome::FitSheet*>(page.Sheet);
        QStringList used;
        sheet->SetTransformationUser([&](const QString& path) { used << path; });
        page.Choose(Fixture(qPrintable(fixture)), model);
        page.Run();
        LeaveOut(page.View("FitResidualView"), leftOut);
        page.Run();
        const QString saved = dir_.filePath(
            QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + ".txt");
        if (!named.isEmpty()) {
            QuestionAnswerer no(QMessageBox::No, saved);
            Click(page.window, button);
            QCOMPARE(no.Questions.size(), 1);
            for (const QString& word : named)
                QVERIFY2(no.Questions.first().contains(word), qPrintable(no.Questions.first()));
            QCOMPARE(no.FileDialogs, 0);
            QCOMPARE(used, QStringList());
            QVERIFY(!QFile::exists(saved));
        }
        {
            QuestionAnswerer yes(QMessageBox::Yes, saved);
            Click(page.window, button);
            QCOMPARE(yes.Questions.size(), named.isEmpty() ? 0 : 1);
            QCOMPARE(yes.FileDialogs, 1);
            QCOMPARE(yes.Errors, QStringList());
        }
        QVERIFY(QFile::exists(saved));
        QCOMPARE(used, button == "FitUseButton" ? QStringList{saved} : QStringList());
        // Asked once for this fit.
        QuestionAnswerer again(QMessageBox::No, saved + ".again.txt");
        Click(page.window, "FitSaveButton");
        QCOMPARE(again.Questions, QStringList());
        QCOMPARE(again.FileDialogs, 1);
    }

    // helmert7 over 12 marks in 30 x 40 km: a rotation beyond its bounds. The fit is shown with
    // every parameter marked undetermined and the reason, and cannot be saved or used; plane4
    // over the same marks can.
    void helmert7OnASmallNetworkIsShownWithTheReason() {
        Page page;
        auto* sheet = qobject_cast<kestrome::FitSheet*>(page.Sheet);
        sheet->SetTransformationUser([](const QString&) {});
        page.Choose(Fixture("small12.txt"), "helmert7");
        {
            MessageBoxAnswerer boxes;
            page.Run();
            QCOMPARE(boxes.texts, QStringList());
        }
        QTableView* parameters = page.View("FitParameterView");
        QCOMPARE(Column(parameters, ColumnNamed(parameters, QStringLiteral("備註"))),
                 QStringList(7, QStringLiteral("無法決定")));
        QTableView* residuals = page.View("FitResidualView");
        QCOMPARE(Column(residuals, ColumnNamed(residuals, QStringLiteral("點名"))).size(), 12);
        const QString summary = Control<QLabel>(page.window, "FitSummaryLabel")->text();
        QVERIFY2(summary.contains(QStringLiteral("範圍太小")) &&
                     summary.contains(QStringLiteral("旋轉與平移")) &&
                     summary.contains(QStringLiteral("plane4 或 affine6")),
                 qPrintable(summary));
        QVERIFY(!Control<QPushButton>(page.window, "FitSaveButton")->isEnabled());
        QVERIFY(!Control<QPushButton>(page.window, "FitUseButton")->isEnabled());

        page.Choose(Fixture("small12.txt"), "plane4");
        page.Run();
        QVERIFY(Control<QPushButton>(page.window, "FitSaveButton")->isEnabled());
        QVERIFY(Control<QPushButton>(page.window, "FitUseButton")->isEnabled());
    }

    // The save dialog starts beside the common-point file with NAME.params.txt.
    void saveDialogProposesANameBesideTheCommonPoints() {
        QTemporaryDir folder;
        const QString common =
            WriteFile(folder, QStringLiteral("network.txt"), FixtureBytes("taiwan9.txt"));
        Page page;
        page.Choose(common, "shift3");
        page.Run();
        FileAnswerer cancel{QString()};
        Click(page.window, "FitSaveButton");
        QCOMPARE(cancel.DialogStart, QDir(folder.path()).absoluteFilePath("network.params.txt"));
    }

    // Screen readers read the tables cell by cell; the plot's description names the outliers.
    void viewsAreReadable() {
        Page page;
        page.Choose(Fixture("outlier.tsv"), "plane4");
        page.Run();
        QAccessibleInterface* table =
            QAccessible::queryAccessibleInterface(page.View("FitResidualView"));
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(4, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("M05"));
        QAccessibleInterface* plot =
            QAccessible::queryAccessibleInterface(Control(page.window, "FitPlot"));
        QCOMPARE(plot->text(QAccessible::Name), QStringLiteral("殘差圖"));
        QVERIFY2(plot->text(QAccessible::Description).contains(QStringLiteral("離群點：M05。")),
                 qPrintable(plot->text(QAccessible::Description)));
    }

    // The plot shows that it has the keyboard, and + and - (or =, its unshifted key) zoom about
    // its centre, as the wheel does about the pointer.
    void plotTakesFocusVisiblyAndZoomsByKeys() {
        Page page;
        page.Choose(Fixture("outlier.tsv"), "plane4");
        page.Run();
        Control<QTabWidget>(page.window, "PageControl1")->setCurrentWidget(page.Sheet);
        page.window.show();
        QApplication::setActiveWindow(&page.window);
        QVERIFY(QTest::qWaitForWindowActive(&page.window));
        auto* plot = Control<kestrome::FitPlot>(page.window, "FitPlot");
        QVERIFY(plot->focusPolicy() & Qt::TabFocus);
        const QPoint edge(1, plot->height() / 2);
        QCOMPARE(plot->grab().toImage().pixelColor(edge), QColor(Qt::white));
        plot->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(plot->hasFocus());
        QCOMPARE(plot->grab().toImage().pixelColor(edge),
                 plot->palette().color(QPalette::Highlight));

        const struct {
            Qt::Key key;
            double zoom;
        } steps[] = {{Qt::Key_Plus, 1.25}, {Qt::Key_Plus, 1.5625}, {Qt::Key_Minus, 1.25},
                     {Qt::Key_Minus, 1.0}, {Qt::Key_Minus, 0.8},   {Qt::Key_Equal, 1.0}};
        for (const auto& step : steps) {
            QTest::keyClick(plot, step.key);
            QCOMPARE(plot->Zoom(), step.zoom);
        }
    }
};

QTEST_MAIN(FitSheetTest)
#include "fit_sheet_test.moc"
