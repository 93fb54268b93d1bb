// The table page's map (TableMap) after a run: what it counts and draws, its keys; and the fit
// page's question about a fit from points spread over less than a fifth of the table's extent.
#include "pages/table_map.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <memory>

#include "gui_test_support.h"
#include "pages/table_sheet.h"

using namespace kestrome_test;

namespace {

// TWD67 TM2 (121) rows: three on the main island, one 600 km south of it, one that fails.
const QByteArray kMixedRows =
    "ID,E,N\n"
    "A,250000,2650000\n"
    "B,200000,2550000\n"
    "C,300000,2750000\n"
    "SEA,250000,2000000\n"
    "BAD,abc,2650000\n";

// TWD67 TM2 rows over a box of about 160 x 350 km, and over about 10 x 10 km inside the
// common points of fit/small12.txt (about 30 x 40 km).
const QByteArray kWideRows = "ID,E,N\nW1,170000,2440000\nW2,330000,2790000\nW3,250000,2600000\n";
const QByteArray kSmallRows = "ID,E,N\nS1,255000,2655000\nS2,265000,2665000\n";

}  // namespace

class TableMapTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QTemporaryDir settingsDir_;
    std::unique_ptr<TForm1> window_;
    TablePage* page_ = nullptr;

    TablePage& Page() {
        window_ = std::make_unique<TForm1>();
        page_ = window_->findChild<TablePage*>(QStringLiteral("TableSheet"));
        if (!page_) qFatal("no TableSheet page");
        return *page_;
    }
    void Open(const QString& path) {
        QLineEdit* edit = Edit(*page_, QStringLiteral("TableFileEdit"));
        Retype(edit, path);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void ChooseTarget(const QString& code) {
        auto* to = Control<QComboBox>(*page_, QStringLiteral("TableToCombo"));
        to->setCurrentIndex(to->findData(code));
        QCOMPARE(to->currentData().toString(), code);
    }
    bool Run() {
        QSignalSpy ended(page_, &TablePage::RunEnded);
        Click(*page_, QStringLiteral("TableRunButton"));
        return !ended.isEmpty() || ended.wait(120000);
    }
    kestrome::TableMap* Map() const {
        return Control<kestrome::TableMap>(*page_, QStringLiteral("TableMap"));
    }

  private slots:
    // Settings go to a temporary store, never the user's.
    void initTestCase() {
        QVERIFY(dir_.isValid() && settingsDir_.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
        QApplication::setApplicationName(QStringLiteral("kestrome"));
        QApplication::setOrganizationName(QStringLiteral("KestromeTest"));
    }
    void init() { ResetParameters(); }
    void cleanup() {
        window_.reset();
        ResetParameters();
    }

    // After a run the map counts every converted point, those off land and the failed rows,
    // in the target's coordinates whatever they are, and says so to a screen reader.
    void countsWhatARunConverted_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("TWD97 TM2") << "EPSG:3826";
        QTest::newRow("TWD67 TM2 zone 119") << "EPSG:3827";
        QTest::newRow("TWD97 longitude/latitude") << "EPSG:3824";
        QTest::newRow("WGS84") << "EPSG:4326";
    }
    void countsWhatARunConverted() {
        QFETCH(QString, target);
        Page();
        Open(WriteFile(dir_, QStringLiteral("mixed.csv"), kMixedRows));
        ChooseTarget(target);
        QCOMPARE(Map()->accessibleDescription(), QStringLiteral("尚未轉換。"));
        QFile::remove(Edit(*page_, QStringLiteral("TableOutputEdit"))->text());
        QVERIFY(Run());
        QVERIFY2(Control<QLabel>(*page_, QStringLiteral("TableSummary"))
                     ->text()
                     .startsWith(QStringLiteral("4 列已轉換，1 列失敗")),
                 qPrintable(Control<QLabel>(*page_, QStringLiteral("TableSummary"))->text()));
        kestrome::TableMap* map = Map();
        QCOMPARE(qint64(map->Points()), 4);
        QCOMPARE(qint64(map->OffLand()), 1);
        QCOMPARE(qint64(map->Failed()), 1);
        QCOMPARE(qint64(map->Drawn()), 4);
        QCOMPARE(map->accessibleDescription(),
                 QStringLiteral("已轉換 4 點，畫出 4 點；1 點離陸地逾 50 公里；1 列失敗，"
                                "無坐標而未畫出。"));
        // The first view shows every point with the coastline.
        map->resize(300, 300);
        QCOMPARE(map->PointsInView(), 4);
        // A new input is not this run's.
        Open(WriteFile(dir_, QStringLiteral("other.csv"), kSmallRows));
        QCOMPARE(Map()->accessibleDescription(), QStringLiteral("尚未轉換。"));
        QCOMPARE(qint64(Map()->Points()), 0);
    }

    // The wheel and + zoom in; F, as the tooltip says, brings every point back into view.
    void zoomsAndFitsThePoints() {
        Page();
        Open(WriteFile(dir_, QStringLiteral("keys.csv"), kMixedRows));
        QFile::remove(Edit(*page_, QStringLiteral("TableOutputEdit"))->text());
        QVERIFY(Run());
        kestrome::TableMap* map = Map();
        QVERIFY(map->toolTip().contains(QStringLiteral("F：縮放到所有的點")));
        map->resize(300, 300);
        QWheelEvent wheel(QPointF(150, 150), map->mapToGlobal(QPointF(150, 150)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map, &wheel);
        QCOMPARE(map->Zoom(), 1.25);
        // Far into the sea between the points: none is in view.
        for (int i = 0; i < 40; ++i) QTest::keyClick(map, Qt::Key_Plus);
        QCOMPARE(map->PointsInView(), 0);
        QTest::keyClick(map, Qt::Key_F);
        QCOMPARE(map->Zoom(), 1.0);
        QCOMPARE(map->PointsInView(), 4);
    }

    // FitSaveButton asks first when the common points spread over less than a fifth of what
    // the table page converts (the diagonals of their boxes): its last run's points, else the
    // rows of its preview. The question names the measure it used.
    void asksAboutAFitFromASmallPartOfTheTable_data() {
        QTest::addColumn<QString>("fit");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QByteArray>("table");  // empty: no table chosen
        QTest::addColumn<bool>("run");
        QTest::addColumn<QString>("basis");  // what the question names; empty: not asked
        QTest::newRow("small fit, wide table, preview")
            << "small12.txt"
            << "plane4" << kWideRows << false << "預覽的前 3 列";
        QTest::newRow("small fit, wide table, run")
            << "small12.txt"
            << "plane4" << kWideRows << true << "上次轉換的點";
        QTest::newRow("small fit, table within it") << "small12.txt"
                                                    << "plane4" << kSmallRows << false << "";
        QTest::newRow("small fit, no table") << "small12.txt"
                                             << "plane4" << QByteArray() << false << "";
        QTest::newRow("wide fit, wide table") << "taiwan9.txt"
                                              << "shift3" << kWideRows << true << "";
    }
    void asksAboutAFitFromASmallPartOfTheTable() {
        QFETCH(QString, fit);
        QFETCH(QString, model);
        QFETCH(QByteArray, table);
        QFETCH(bool, run);
        QFETCH(QString, basis);
        Page();
        if (!table.isEmpty()) {
            Open(WriteFile(dir_, QStringLiteral("extent.csv"), table));
            if (run) {
                QFile::remove(Edit(*page_, QStringLiteral("TableOutputEdit"))->text());
                QVERIFY(Run());
                QCOMPARE(qint64(Map()->Points()), qint64(table.count('\n') - 1));
            }
        }
        Edit(*window_, QStringLiteral("FitFileEdit"))
            ->setText(QStringLiteral(KESTROME_TEST_DATA "/fit/") + fit);
        auto* models = Control<QComboBox>(*window_, QStringLiteral("FitModelCombo"));
        models->setCurrentIndex(models->findData(model));
        Click(*window_, QStringLiteral("FitRunButton"));
        // Every question is answered No, a save dialog cancelled.
        QStringList questions;
        {
            DialogAnswerer answer([&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    questions << box->text();
                    if (QAbstractButton* no = box->button(QMessageBox::No))
                        no->click();
                    else
                        box->done(QMessageBox::Ok);
                } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                    dialog->reject();
                }
            });
            Click(*window_, QStringLiteral("FitSaveButton"));
        }
        const QStringList asked = questions.filter(QStringLiteral("1/5"));
        QCOMPARE(asked.size(), basis.isEmpty() ? 0 : 1);
        if (!basis.isEmpty()) {
            QVERIFY2(asked.first().contains(basis), qPrintable(asked.first()));
            QVERIFY2(asked.first().contains(QStringLiteral("對角線")), qPrintable(asked.first()));
        }
    }
};

QTEST_MAIN(TableMapTest)
#include "table_map_test.moc"
