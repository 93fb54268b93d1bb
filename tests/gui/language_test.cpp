// The window's language: Traditional Chinese as written whatever the system locale, English from
// the embedded translation (as `kestrome --lang en` or the About page's choice installs it), and
// Qt's own dialog buttons in the same language.
#include "app/language.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "app/multi_row_tabs.h"
#include "gui_test_support.h"
#include "pages/fit_sheet.h"
#include "pages/table_sheet.h"

using namespace kestrome_test;
using kestrome::Language;

namespace {

// Reads the caption from the view's model, in its default display role, so the comparison sees the
// translated text itself and no painting or layout is needed. The view must already have a model.
QString Header(const QTableView* view, int column) {
    return view->model()->headerData(column, Qt::Horizontal).toString();
}

}  // namespace

// Qt Test runs the private slots in declaration order, and a slot ending in _data supplies the
// rows for the one it is named after. The tests share process-wide state: the installed
// translators, the saved language and the conversion parameters. Each page test therefore installs
// its language before it builds a TForm1, and cleanup() puts the state back.
class LanguageTest : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir_;

  private slots:
    // Runs once, before the first test; if it fails, the tests are not run. The settings location
    // has to be redirected here, before a window or SavedLanguage() reads from it.
    void initTestCase() {
        QVERIFY(settingsDir_.isValid());
        QStandardPaths::setTestModeEnabled(true);
        // Applies to QSettings objects created afterwards with this format and scope. The
        // directory belongs to the test object, so the settings last for the whole run and are
        // deleted with it.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
        // These two names must match the ones aboutPageChoiceIsRemembered() passes to QSettings;
        // otherwise its hand-written value would land in a different file from the application's
        // own.
        QApplication::setApplicationName(QStringLiteral("kestrome"));
        QApplication::setOrganizationName(QStringLiteral("KestromeTest"));
    }
    // Runs after each test and each data row, also when one fails, so an English row or the "fr"
    // setting cannot leak into what runs next.
    void cleanup() {
        kestrome::InstallLanguage(Language::TraditionalChinese);
        kestrome::SaveLanguage(Language::TraditionalChinese);
        ResetParameters();
    }

    // The fit page's texts, before and after a fit, in each language; the specified captions
    // (page tab, buttons, labels) stay Chinese in both.
    void fitPageShowsTheLanguage_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts");
        // The order of the texts is the order of `shown` in the test. Entries 7 and 8 are only the
        // beginnings of longer texts, cut off before the part that depends on the computed
        // residuals.
        QTest::newRow("Traditional Chinese")
            << false
            << QStringList{QStringLiteral("參數"),
                           QStringLiteral("點名"),
                           QStringLiteral("離群"),
                           QStringLiteral("殘差圖"),
                           QStringLiteral("擬合參數"),
                           QStringLiteral("shift3：地心平移 dX dY dZ（同參數設定）"),
                           QStringLiteral("經度 緯度（度）"),
                           QStringLiteral("shift3，9 點："),
                           QStringLiteral("9 點，箭頭為殘差的"),
                           QStringLiteral("開啟共同點檔案")};
        QTest::newRow("English")
            << true
            << QStringList{"parameter",
                           "name",
                           "outlier",
                           "Residual plot",
                           "Fitted parameters",
                           "shift3: geocentric shift dX dY dZ (as the parameter bar's)",
                           "longitude latitude (degrees)",
                           "shift3 from 9 points:",
                           "9 points, arrows at",
                           "Open common points"};
    }
    void fitPageShowsTheLanguage() {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        // Has to come before the window is constructed, so that the controls are created with the
        // translator in place. A failed installation ends the row here.
        QVERIFY(
            kestrome::InstallLanguage(english ? Language::English : Language::TraditionalChinese));
        TForm1 window;
        auto* page = Control<kestrome::FitSheet>(window, "FitSheet");
        page->FitFileEdit->setText(QStringLiteral(KESTROME_TEST_DATA "/fit/taiwan9.txt"));
        // The item is looked up by its data, since its caption changes with the language. An
        // unknown key would give -1 and leave the combo without a selection.
        page->FitModelCombo->setCurrentIndex(page->FitModelCombo->findData("shift3"));
        // The results are read straight after this call without running the event loop, so the fit
        // must be complete when it returns.
        page->RunClick();
        // The summary and the plot description are cut to the length of the expected text before
        // comparing. In English, "shift3 from 9 points:" has 21 characters, so the first 21 of the
        // label are compared and the figures after them are ignored.
        const QStringList shown = {Header(page->FitParameterView, 0),
                                   Header(page->FitResidualView, 1),
                                   Header(page->FitResidualView, 8),
                                   page->Plot->accessibleName(),
                                   page->FitParameterView->accessibleName(),
                                   page->FitModelCombo->itemText(0),
                                   page->FitInputCombo->itemText(1),
                                   page->FitSummaryLabel->text().left(texts[7].size()),
                                   page->Plot->accessibleDescription().left(texts[8].size()),
                                   page->FitOpenDialog->windowTitle()};
        QCOMPARE(shown, texts);
        // The specified captions are the same in both languages.
        QCOMPARE(page->FitRunButton->text(), QStringLiteral("擬合 (&R)"));
        auto* tabs = Control<QTabWidget>(window, "PageControl1");
        QCOMPARE(tabs->tabText(tabs->indexOf(page)), QStringLiteral("共同點擬合"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("單筆WGS84轉GRS67"));
    }

    // The table page's texts in each language, the refusal of a run without input and the tab
    // bar's name among them.
    void tablePageShowsTheLanguage_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts");
        // Nine texts: the first eight are read from the controls in this order, and the last is
        // the message box that refuses a run without a file.
        QTest::newRow("Traditional Chinese")
            << false
            << QStringList{QStringLiteral("開啟(&O)…"),
                           QStringLiteral("轉換(&G)"),
                           QStringLiteral("選擇輸出檔"),
                           QStringLiteral("有標題列"),
                           QStringLiteral("參數檔 (PARAMS)"),
                           QStringLiteral("轉換訊息"),
                           QStringLiteral("在背景執行下方的指令"),
                           QStringLiteral("頁面"),
                           QStringLiteral("請先選擇要轉換的檔案.")};
        // The ellipsis is a single non-ASCII character; QString decodes narrow literals as UTF-8.
        QTest::newRow("English") << true
                                 << QStringList{"&Open…",
                                                "Convert (&G)",
                                                "Choose the output file",
                                                "Header row",
                                                "Parameter file (PARAMS)",
                                                "Conversion messages",
                                                "Runs the command below in the background",
                                                "Pages",
                                                "Choose the file to convert first."};
    }
    void tablePageShowsTheLanguage() {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        QVERIFY(
            kestrome::InstallLanguage(english ? Language::English : Language::TraditionalChinese));
        TForm1 window;
        auto* page = Control<TablePage>(window, "TableSheet");
        auto* tabs = window.findChild<kestrome::MultiRowTabs*>();
        QVERIFY(tabs);
        QStringList shown = {page->TableOpenButton->text(),
                             page->TableRunButton->text(),
                             page->TableSaveButton->toolTip(),
                             page->TableHeaderCombo->itemText(0),
                             page->TableTransformCombo->itemText(
                                 page->TableTransformCombo->findData(QStringLiteral("params"))),
                             page->TableMessages->accessibleName(),
                             page->TableRunButton->toolTip(),
                             tabs->accessibleName()};
        // Must exist before the click below. The message box blocks inside its own event loop,
        // where this object's timer still fires and presses OK; without it the test would hang
        // there.
        MessageBoxAnswerer answers;
        page->TableRunButtonClick();  // nothing to convert yet
        // Also guards the next line: QCOMPARE leaves the test on a mismatch, so texts[0] is not
        // read from an empty list.
        QCOMPARE(answers.texts.size(), 1);
        shown << answers.texts[0];
        QCOMPARE(shown, texts);
        // The page's tab keeps its caption in both languages.
        auto* pages = Control<QTabWidget>(window, "PageControl1");
        QCOMPARE(pages->tabText(pages->indexOf(page)), QStringLiteral("表格與圖層"));
    }

    // A run's failed rows and warnings in the window's language, by line and field; English
    // reads as the command line writes it.
    void tableRunMessagesFollowTheLanguage_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("summary");
        QTest::newRow("Traditional Chinese")
            << false
            << QStringList{QStringLiteral("第 3 行第 2 欄: '25x000' 不是有效的數值"),
                           QStringLiteral("第 4 行第 3 欄: 這一列只有 2 個欄位，缺少第 3 欄"),
                           QStringLiteral("第 5 行第 2 欄: 第 2 欄沒有值"),
                           QStringLiteral("第 6 行第 2 欄: '1,5' 不是有效的數值：小數逗號不會讀取，"
                                          "小數點是 '.'"),
                           QStringLiteral("警告: 1 點距台灣、澎湖、金門及馬祖超過 50 公里 "
                                          "(第一個在第 7 行)；請檢查 FROM、TO、-i 與 -m")}
            << QStringLiteral("2 列已轉換，4 列失敗，1 則警告，結束狀態 1");
        QTest::newRow("English")
            << true
            << QStringList{"Line 3, field 2: '25x000' is not a valid floating point value",
                           "Line 4, field 3: the row has 2 fields; column 3 is missing",
                           "Line 5, field 2: no value in column 2",
                           "Line 6, field 2: '1,5' is not a valid floating point value: decimal "
                           "commas are not read; the decimal point is '.'",
                           "warning: 1 point lies more than 50 km from Taiwan, Penghu, Kinmen and "
                           "Matsu (first on line 7); check FROM, TO, -i and -m"}
            << "2 rows converted, 4 failed, 1 warning, exit status 1";
    }
    void tableRunMessagesFollowTheLanguage() {
        QFETCH(bool, english);
        QFETCH(QStringList, messages);
        QFETCH(QString, summary);
        QVERIFY(
            kestrome::InstallLanguage(english ? Language::English : Language::TraditionalChinese));
        // Declared before the window, so it is destroyed after it and the input file exists for as
        // long as the page may use it.
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("bad_rows.csv"));
        // Semicolons separate the fields, so "1,5" in K5 stays one field and is reported as a
        // decimal comma. K6 has K1's easting but a northing 1,000,000 m smaller, about 1000 km
        // further south, well beyond the 50 km limit.
        WriteFile(dir, QStringLiteral("bad_rows.csv"),
                  "ID;E;N\nK1;250000;2544283.14\nK2;25x000;2544283.14\nK3;250000\n"
                  "K4;;2544283.14\nK5;1,5;2544283.14\nK6;250000;1544283.14\n");
        TForm1 window;
        auto* page = Control<TablePage>(window, "TableSheet");
        page->SetConverterProgram(QStringLiteral(KESTROME_CONVERT));
        // Typed and confirmed with Return, so the edit sends the signals of user input, which
        // setText() would not all send.
        Retype(page->TableFileEdit, input);
        QTest::keyClick(page->TableFileEdit, Qt::Key_Return);
        for (auto [combo, code] : {std::pair{page->TableFromCombo, "EPSG:3826"},
                                   std::pair{page->TableToCombo, "EPSG:4326"}})
            combo->setCurrentIndex(combo->findData(QString::fromLatin1(code)));
        // Set up before the click, so that a run ending during the click is recorded too.
        QSignalSpy ended(page, &TablePage::RunEnded);
        page->TableRunButtonClick();
        // wait() only reports an emission that comes after it is called. The isEmpty() check
        // covers a run that has already ended, which would otherwise wait the full 60 seconds and
        // fail.
        QVERIFY(!ended.isEmpty() || ended.wait(60000));
        QCOMPARE(page->TableMessages->toPlainText().split(u'\n'), messages);
        QCOMPARE(page->TableSummary->text(), summary);
    }

    // Qt's own buttons (message boxes, file dialogs) follow: Chinese from Qt's translation.
    void qtButtonsFollowTheLanguage() {
        // Builds a new box on each call, so its button text comes from the language installed at
        // that moment. The box is not shown, and the shortcut marker is removed: "&Yes" becomes
        // "Yes".
        const auto yes = [] {
            QMessageBox box(QMessageBox::Question, QString(), QString(),
                            QMessageBox::Yes | QMessageBox::No);
            return box.button(QMessageBox::Yes)->text().remove(u'&');
        };
        QVERIFY(kestrome::InstallLanguage(Language::TraditionalChinese));
        const QString chinese = yes();
        // Checks for the character alone, as the translated caption may also carry a shortcut
        // letter.
        QVERIFY2(chinese.contains(QStringLiteral("是")), qPrintable(chinese));
        // Switching back also shows that Qt's Chinese translation is no longer in effect.
        QVERIFY(kestrome::InstallLanguage(Language::English));
        QCOMPARE(yes(), QStringLiteral("Yes"));
    }

    // The About page's choice is kept for the next start; an unknown or missing setting is
    // Chinese.
    void aboutPageChoiceIsRemembered() {
        QCOMPARE(kestrome::SavedLanguage(), Language::TraditionalChinese);
        {
            TForm1 window;
            auto* combo = Control<QComboBox>(window, "LanguageCombo");
            QCOMPARE(combo->currentText(), QStringLiteral("中文 (繁體)"));
            combo->setCurrentIndex(combo->findData(QStringLiteral("en")));
            // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice,
            // so the signal is sent by hand.
            emit combo->activated(combo->currentIndex());
            QVERIFY(!Control<QLabel>(window, "LanguageNote")->text().isEmpty());
        }
        QCOMPARE(kestrome::SavedLanguage(), Language::English);
        {
            // The first window is destroyed by now, so this one has to take its selection from
            // what was kept.
            TForm1 window;
            QCOMPARE(Control<QComboBox>(window, "LanguageCombo")->currentText(),
                     QStringLiteral("English"));
        }
        // Stores a raw code without going through SaveLanguage(). The temporary object is
        // destroyed at the end of the statement, which writes the value out before SavedLanguage()
        // reads it.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KestromeTest"),
                  QStringLiteral("kestrome"))
            .setValue(QStringLiteral("window/language"), QStringLiteral("fr"));
        QCOMPARE(kestrome::SavedLanguage(), Language::TraditionalChinese);
    }

    void languageCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("language");  // -1: not a language of the window
        QTest::newRow("zh_TW") << "zh_TW" << int(Language::TraditionalChinese);
        QTest::newRow("en") << "en" << int(Language::English);
        // Codes must match exactly: another Chinese variant, a different letter case or an empty
        // string gives no language.
        QTest::newRow("zh_CN") << "zh_CN" << -1;
        QTest::newRow("EN") << "EN" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void languageCodes() {
        QFETCH(QString, code);
        QFETCH(int, language);
        const auto named = kestrome::LanguageNamed(code);
        // An empty result is mapped to -1 so that both outcomes fit one int column. A recognised
        // code must also survive the round trip: "en" gives English, which gives "en" again.
        QCOMPARE(named ? int(*named) : -1, language);
        if (named) QCOMPARE(kestrome::LanguageCode(*named), code);
    }
};

// Creates the QApplication that the widgets need before the test object's slots run. The moc
// include has to follow the class, because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there.
QTEST_MAIN(LanguageTest)
#include "language_test.moc"
