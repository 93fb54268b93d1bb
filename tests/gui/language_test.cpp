// The window's language: Traditional Chinese as written whatever the system locale, English from
// the embedded translation (as `kestrome --lang en` or the About page's choice installs it), and
// Qt's own dialog buttons in the same language.
#include "app/language.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "gui_test_support.h"
#include "pages/fit_sheet.h"

using namespace kestrome_test;
using kestrome::Language;

namespace {

QString Header(const QTableView* view, int column) {
    return view->model()->headerData(column, Qt::Horizontal).toString();
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir_;

  private slots:
    void initTestCase() {
        QVERIFY(settingsDir_.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
        QApplication::setApplicationName(QStringLiteral("kestrome"));
        QApplication::setOrganizationName(QStringLiteral("KestromeTest"));
    }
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
        QVERIFY(
            kestrome::InstallLanguage(english ? Language::English : Language::TraditionalChinese));
        TForm1 window;
        auto* page = Control<kestrome::FitSheet>(window, "FitSheet");
        page->FitFileEdit->setText(QStringLiteral(KESTROME_TEST_DATA "/fit/taiwan9.txt"));
        page->FitModelCombo->setCurrentIndex(page->FitModelCombo->findData("shift3"));
        page->RunClick();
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

    // Qt's own buttons (message boxes, file dialogs) follow: Chinese from Qt's translation.
    void qtButtonsFollowTheLanguage() {
        const auto yes = [] {
            QMessageBox box(QMessageBox::Question, QString(), QString(),
                            QMessageBox::Yes | QMessageBox::No);
            return box.button(QMessageBox::Yes)->text().remove(u'&');
        };
        QVERIFY(kestrome::InstallLanguage(Language::TraditionalChinese));
        const QString chinese = yes();
        QVERIFY2(chinese.contains(QStringLiteral("是")), qPrintable(chinese));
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
            emit combo->activated(combo->currentIndex());
            QVERIFY(!Control<QLabel>(window, "LanguageNote")->text().isEmpty());
        }
        QCOMPARE(kestrome::SavedLanguage(), Language::English);
        {
            TForm1 window;
            QCOMPARE(Control<QComboBox>(window, "LanguageCombo")->currentText(),
                     QStringLiteral("English"));
        }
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
        QTest::newRow("zh_CN") << "zh_CN" << -1;
        QTest::newRow("EN") << "EN" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void languageCodes() {
        QFETCH(QString, code);
        QFETCH(int, language);
        const auto named = kestrome::LanguageNamed(code);
        QCOMPARE(named ? int(*named) : -1, language);
        if (named) QCOMPARE(kestrome::LanguageCode(*named), code);
    }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
