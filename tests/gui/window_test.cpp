// The window: pages, parameter bar, the general error report and the About page.
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <stdexcept>

#include "app/error_report.h"
#include "app/locale_separator.h"
#include "app/multi_row_tabs.h"
#include "app/window_settings.h"
#include "geodesy/errors.h"
#include "gui_test_support.h"

using namespace kestrome_test;
using kestrome::ConversionParameters;

// Receives the addresses the About page's links ask the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    // Kept in the order of the clicks; aboutLinksOpenWhereverClicked picks its entries by index.
    QList<QUrl> opened;

  public slots:
    // Found by its name "open" through the meta-object when a handler is registered, so it has to
    // stay a slot taking one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// QTEST_MAIN runs the private slots in order; one with a partner ending in _data runs once per
// row, and QFETCH reads the columns by name. The tests build their own TForm1, but
// ConversionParameters and the default QLocale are shared by the whole process, so a value left
// behind by one test would reach the next.
class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the tests. The C locale fixes '.' as the decimal separator, which the typed
    // values and expected messages rely on whatever the machine's language.
    void initTestCase() {
        QApplication::setApplicationName(QStringLiteral("kestrome"));
        QLocale::setDefault(QLocale::c());
    }
    // Called before each test and also before each data row, so a row starts from the defaults and
    // not from what the previous row typed.
    void init() { ResetParameters(); }
    void cleanup() { ResetParameters(); }

    void windowHasCaptionAndOpensOnAboutPage() {
        TForm1 window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrome    V1.6   2008.2.25"));
        QCOMPARE(window.size(), QSize(871, 509));
        QCOMPARE(Control<QGroupBox>(window, "GroupBox13")->title(), QStringLiteral("參數設定"));
        auto* pages = Control<QTabWidget>(window, "PageControl1");
        QCOMPARE(pages->currentWidget(), Control(window, "TabSheet9"));
        // Pages count from 0, so 12 is the thirteenth tab, the same place pagesInTabOrder_data
        // gives TabSheet9.
        QCOMPARE(pages->currentIndex(), 12);
    }

    // The first start's frame: no larger than the screen's free area, yet not smaller than the
    // size the pages are laid out for (887 × 549 with the title bar), and wholly on that area.
    void firstStartFrame_data() {
        // Frames here include the title bar and borders. The third column is the frame expected
        // once the first has been fitted into the second.
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        // The height is cut from 929 to 740. That fills the area, so the top moves from 227 to 0;
        // 191 + 887 = 1078 is within 1366, so left and width stay.
        QTest::newRow("grown taller than a laptop")
            << QRect(191, 227, 887, 929) << QRect(0, 0, 1366, 740) << QRect(191, 0, 887, 740);
        // The bottom would be at 227 + 549 = 776, which is 36 past 740, so the frame moves up to
        // 191 without shrinking.
        QTest::newRow("reaching under the panel")
            << QRect(191, 227, 887, 549) << QRect(0, 0, 1366, 740) << QRect(191, 191, 887, 549);
        QTest::newRow("fits already")
            << QRect(191, 227, 887, 549) << QRect(0, 0, 1920, 1040) << QRect(191, 227, 887, 549);
        QTest::newRow("panel on the left")
            << QRect(0, 0, 887, 549) << QRect(64, 0, 1302, 768) << QRect(64, 0, 887, 549);
        // The area does not begin at 0: left 191 lies before 1366 and moves there, while 227 + 549
        // = 776 fits in 1050 and the top stays.
        QTest::newRow("screen right of the first")
            << QRect(191, 227, 887, 549) << QRect(1366, 0, 1920, 1050)
            << QRect(1366, 227, 887, 549);
        // The minimum size wins over the area. The width stays 887 on 800 with the left edge kept
        // at 0, and the height still fits, so the top becomes 600 - 549 = 51.
        QTest::newRow("screen smaller than laid out")
            << QRect(191, 227, 887, 549) << QRect(0, 0, 800, 600) << QRect(0, 51, 887, 549);
    }
    void firstStartFrame() {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        // The size passed is the lower limit with its frame: 16 wider and 40 taller than the 871 ×
        // 509 that the window itself measures.
        QCOMPARE(kestrome::FirstStartFrame(frame, available, QSize(887, 549)), placed);
    }

    // Shown for the first time, the window lies wholly on the screen's free area. Run on a
    // laptop's screen of 1366 × 768 by its own test; a smaller screen cannot hold it.
    void firstStartLiesOnTheScreen() {
        TForm1 window;
        const QRect available = window.screen()->availableGeometry();
        // QSKIP leaves the test and reports it as skipped, so a small screen does not count as a
        // failure.
        if (available.width() < 871 || available.height() < 509)
            QSKIP("the screen is smaller than the window's laid-out size");
        // Both pages have been current before the first show, so any size they ask for can already
        // affect the frame. FitSheet is the one left showing.
        for (const char* page : {"TableSheet", "FitSheet"})
            Control<QTabWidget>(window, "PageControl1")->setCurrentWidget(Control(window, page));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // frameGeometry includes the title bar and borders, which are only known once the window
        // system has shown the window; hence the wait before it.
        QVERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3×%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
    }

    // Every page is usable at the laid-out 871 × 509: no page holds the window larger, and a
    // page taller than its room scrolls to its last control.
    void pagesStayUsableAtTheLaidOutSize_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("lastControl");
        // Each row names a page and a control on it that must be reachable. TabSheet9 has two rows
        // because two of its controls are checked.
        QTest::newRow("table") << "TableSheet"
                               << "TableCommandEdit";
        QTest::newRow("fit") << "FitSheet"
                             << "FitUseButton";
        QTest::newRow("about") << "TabSheet9"
                               << "Label80";
        QTest::newRow("about, language") << "TabSheet9"
                                         << "LanguageNote";
    }
    void pagesStayUsableAtTheLaidOutSize() {
        QFETCH(QString, page);
        QFETCH(QString, lastControl);
        TForm1 window;
        Control<QTabWidget>(window, "PageControl1")->setCurrentWidget(Control(window, page));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(871, 509);
        // A resize may take effect later, so the comparison is retried for a while. If a page's
        // minimum size held the window larger, the size would never match and the test would fail
        // here.
        QTRY_COMPARE(window.size(), QSize(871, 509));
        QWidget* control = Control(window, lastControl);
        // Climbs through all the ancestors, so nested scroll areas each bring the control into
        // view. On a page without one the loop changes nothing, and the control must be visible as
        // it is.
        for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(control);
        // The control's position is relative to its parent, so it is mapped to window coordinates
        // before the check. The whole rectangle must be inside, not just a corner.
        const QRect shown(control->mapTo(&window, QPoint(0, 0)), control->size());
        QVERIFY2(window.rect().contains(shown), qPrintable(lastControl));
    }

    void pagesInTabOrder_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        // The position in this table is the expected tab index, and the first string doubles as
        // the row's tag. The numbers in the object names do not follow the tab order.
        const char* pages[][2] = {
            {"TabSheet1", "單筆WGS84轉GRS67"},
            {"TabSheet10", "單筆 WGS84 轉TWD97"},
            {"TabSheet3", "單筆GRS67轉WGS84"},
            {"TabSheet5", "單筆GRS67 轉 TWD97"},
            {"TabSheet7", "單筆 TWD97 轉 GRS67"},
            {"TabSheet12", "單筆TWD97轉WGS84"},
            {"TabSheet2", "批次WGS84轉GRS67"},
            {"TabSheet11", "批次 WGS84 轉TWD97"},
            {"TabSheet4", "批次GRS67轉WGS84"},
            {"TabSheet6", "批次GRS67轉TWD97"},
            {"TabSheet8", "批次 TWD97 轉 GRS67"},
            {"TabSheet13", "批次TWD97轉WGS84"},
            {"TabSheet9", "關於"},
        };
        // The bound must match the number of entries above, and the indexes of the rows added
        // below continue from it.
        for (int i = 0; i < 13; ++i)
            QTest::newRow(pages[i][0]) << i << QString::fromUtf8(pages[i][1]);
        // The pages added after the thirteen of the layout.
        QTest::newRow("TableSheet") << 13 << QStringLiteral("表格與圖層");
        QTest::newRow("FitSheet") << 14 << QStringLiteral("共同點擬合");
    }
    void pagesInTabOrder() {
        QFETCH(int, index);
        QFETCH(QString, caption);
        TForm1 window;
        auto* pages = Control<QTabWidget>(window, "PageControl1");
        QCOMPARE(pages->count(), 15);  // the thirteen, then 表格與圖層 and 共同點擬合
        // The row's tag is the expected object name, so renaming a row changes what is tested.
        QCOMPARE(pages->widget(index)->objectName(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(pages->tabText(index), caption);
    }

    // The captions do not fit on one row at the window's width: the tabs wrap, every tab
    // stays on screen, and clicking one shows its page.
    void tabsWrapOntoRowsAndSwitchPages() {
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* pages = Control<QTabWidget>(window, "PageControl1");
        auto* tabs = Control<kestrome::MultiRowTabs>(window, "PageControl1Tabs");
        // With a single row the checks below would pass without testing any wrapping.
        QVERIFY(tabs->rowCount() > 1);
        for (int i = 0; i < pages->count(); ++i) {
            // Read afresh for each tab: the current tab's row has to be at the bottom, so the
            // previous click may have moved the rows.
            const QRect rect = tabs->tabRect(i);
            QVERIFY(!rect.isEmpty());
            QVERIFY(tabs->rect().contains(rect));
            QTest::mouseClick(tabs, Qt::LeftButton, {}, rect.center());
            QCOMPARE(pages->currentIndex(), i);
            // The row of the current tab sits next to the pages.
            QCOMPARE(tabs->tabRect(i).bottom(), tabs->rect().bottom());
        }
    }

    void parameterBarDefaults_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("central meridian")
            << "LabeledEdit1"
            << "121.0" << QStringLiteral("中央經線(台灣:121  澎金馬119)");
        QTest::newRow("dX") << "LabeledEdit2"
                            << "-752" << QStringLiteral("67與84之三參數 dX");
        QTest::newRow("dY") << "LabeledEdit3"
                            << "-358" << QStringLiteral("67與84之三參數 dY");
        QTest::newRow("dZ") << "LabeledEdit4"
                            << "-179" << QStringLiteral("67與84之三參數 dZ");
    }
    void parameterBarDefaults() {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, label);
        TForm1 window;
        QLineEdit* e = Edit(window, edit);
        QCOMPARE(e->text(), text);
        QCOMPARE(e->parentWidget()->objectName(), QStringLiteral("GroupBox13"));
        // Relative to GroupBox13, the edit's parent, not to the window.
        QCOMPARE(e->geometry().top(), 32);
        QCOMPARE(e->size(), QSize(153, 21));
        auto* caption = Control<QLabel>(window, edit + "Label");
        QCOMPARE(caption->text(), label);
        QCOMPARE(caption->buddy(), e);
        // QRect::bottom() is top + height - 1, so the added 1 gives the first pixel below the
        // label and the 3 is the gap. With the edit's top at 32, the label's bottom() must be 28.
        QCOMPARE(caption->geometry().bottom() + 1 + 3, e->geometry().top());
    }

    // Typing stores every prefix that parses; a prefix that does not shows the conversion
    // error once and keeps the value the field had.
    void parameterBarStoresEachTypedText_data() {
        QTest::addColumn<QString>("edit");
        // Index into the fields array of parameterBarStoresEachTypedText; the two must keep the
        // same order.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        // The parameter's value after each change of the text, one entry per typed character. The
        // first character must therefore replace the old text in a single change, as a separate
        // clearing would add an entry.
        QTest::addColumn<QList<double>>("stored");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("119 over 121.0")
            << "LabeledEdit1" << 0 << "119" << QList<double>{1, 11, 119} << QStringList{};
        // The lone '-' does not parse, so the first entry is still the default -752; then -7, -75
        // and -752 are stored in turn.
        QTest::newRow("new dX starting with a minus sign")
            << "LabeledEdit2" << 1 << "-752" << QList<double>{-752, -7, -75, -752}
            << QStringList{"'-' is not a valid floating point value."};
        // "1" stores 1, "1e" is refused and leaves 1, and "1e2" stores 100: an error halfway does
        // not stop later text from being taken.
        QTest::newRow("dY with exponent")
            << "LabeledEdit3" << 2 << "1e2" << QList<double>{1, 1, 100}
            << QStringList{"'1e' is not a valid floating point value."};
        QTest::newRow("dZ with letters")
            << "LabeledEdit4" << 3 << "0x" << QList<double>{0, 0}
            << QStringList{"'0x' is not a valid floating point value."};
        // Values beyond the bounds are refused like bad text: the last value within them stays.
        QTest::newRow("meridian beyond 180")
            << "LabeledEdit1" << 0 << "1800" << QList<double>{1, 18, 180, 180}
            << QStringList{"Central meridian 1800 is out of range (-180 to 180)"};
        // Both kinds of refusal in one row: '-' keeps the default -752, and -20000 is past -10000,
        // so the -2000 of the prefix before it stays.
        QTest::newRow("dX beyond 10 km")
            << "LabeledEdit2" << 1 << "-20000" << QList<double>{-752, -2, -20, -200, -2000, -2000}
            << QStringList{"'-' is not a valid floating point value.",
                           "Shift dX -20000 is out of range (-10000 to 10000)"};
    }
    void parameterBarStoresEachTypedText() {
        QFETCH(QString, edit);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QList<double>, stored);
        QFETCH(QStringList, errors);
        double* const fields[] = {&ConversionParameters.CentralMeridian, &ConversionParameters.DX,
                                  &ConversionParameters.DY, &ConversionParameters.DZ};
        TForm1 window;
        QLineEdit* e = Edit(window, edit);
        QList<double> seen;
        // Connected after the window's own handler, so it sees what the handler stored.
        connect(e, &QLineEdit::textChanged, this, [&] { seen << *fields[field]; });
        // Has to exist before the typing starts, since a message box waits for an answer and would
        // otherwise hold up the test.
        MessageBoxAnswerer boxes;
        Retype(e, typed);
        QCOMPARE(seen, stored);
        QCOMPARE(boxes.texts, errors);
        // A refusal leaves the typed text in the field, so text and stored value can differ, as
        // with "1800" shown and 180 stored.
        QCOMPARE(e->text(), typed);
    }

    void clearedParameterShowsErrorAndKeepsValue() {
        TForm1 window;
        QLineEdit* e = Edit(window, "LabeledEdit1");
        MessageBoxAnswerer boxes;
        Retype(e, "119");
        // Empty text counts as a number that does not parse, not as 0 or as a return to the
        // default.
        Retype(e, "");
        QCOMPARE(boxes.texts, QStringList{"'' is not a valid floating point value."});
        QCOMPARE(boxes.titles, QStringList{"kestrome"});
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        QCOMPARE(boxes.okOnly, QList<bool>{true});
        QCOMPARE(e->text(), QString());
        QCOMPARE(ConversionParameters.CentralMeridian, 119.0);
        // Typed into the field that is now empty. "1", "12" and "120" all parse, so the count of
        // boxes below must still be 1.
        QTest::keyClicks(e, "120");
        QCOMPARE(ConversionParameters.CentralMeridian, 120.0);
        QCOMPARE(boxes.texts.size(), 1);
    }

    void parameterSetByProgramIsStoredToo() {
        TForm1 window;
        // setText emits textChanged but not textEdited, so this holds only while storing does not
        // depend on keyboard edits. Blanks at the ends are allowed, and -7.52e2 is -752, different
        // from the default -179.
        Edit(window, "LabeledEdit4")->setText(" -7.52e2 ");
        QCOMPARE(ConversionParameters.DZ, -752.0);
    }

    // The rows fit one rule: a full stop is added when the last character sorts after '.', code
    // 46. Digits, letters and ideographs do; an empty message stays empty.
    void reportAppendsFullStopAfterLettersAndDigits_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Floating point overflow"
                                << "Floating point overflow.";
        QTest::newRow("digit") << "code 7"
                               << "code 7.";
        QTest::newRow("full stop") << "done."
                                   << "done.";
        // The quote has code 39, below 46. The conversion messages that end in a full stop are
        // left alone as well, since '.' does not sort after itself.
        QTest::newRow("quote sorts before") << "'x'"
                                            << "'x'";
        QTest::newRow("closing parenthesis sorts before") << "(a)"
                                                          << "(a)";
        // The slash has code 47, just above the full stop, so it gets one although it is neither
        // letter nor digit.
        QTest::newRow("slash sorts after") << "a/b/"
                                           << "a/b/.";
        QTest::newRow("ideograph") << QStringLiteral("錯誤") << QStringLiteral("錯誤.");
        QTest::newRow("empty") << ""
                               << "";
    }
    void reportAppendsFullStopAfterLettersAndDigits() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(kestrome::ErrorReportText(message), shown);
    }

    // A failing handler body stops where it failed; what it already did stays; the report
    // shows the message; the next handler runs normally.
    void guardStopsBodyAndReports() {
        TForm1 window;
        MessageBoxAnswerer boxes;
        int reached = 0;
        // Guarded returns whether the body ran to its end. The throw skips the assignment of 2, so
        // reached stays at 1.
        const bool completed = window.Guarded([&] {
            reached = 1;
            throw kestrome::ConversionError("abc");
            reached = 2;
        });
        QVERIFY(!completed);
        QCOMPARE(reached, 1);
        // Not only conversion errors are caught: a std::runtime_error is reported too, with a full
        // stop added after the final 'y'.
        QVERIFY(window.Guarded([&] { throw std::runtime_error("Out of memory"); }) == false);
        QVERIFY(window.Guarded([&] { reached = 3; }));
        QCOMPARE(reached, 3);
        QCOMPARE(boxes.texts,
                 (QStringList{"'abc' is not a valid floating point value.", "Out of memory."}));
    }

    void decimalSeparatorFollowsLocale() {
        TForm1 window;
        // Changed after the window was built, so the edits must look up the separator when they
        // parse and not keep the one from construction.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(kestrome::DecimalSeparator(), ',');
        MessageBoxAnswerer boxes;
        Retype(Edit(window, "LabeledEdit1"), "119,5");
        QCOMPARE(ConversionParameters.CentralMeridian, 119.5);
        // With ',' as separator "1" stores 1, then "1." and "1.5" are both refused. That gives two
        // messages and leaves DX at 1.
        Retype(Edit(window, "LabeledEdit2"), "1.5");
        // The default locale belongs to the whole process; put back here, it also lets the last
        // check see '.' return.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(ConversionParameters.DX, 1.0);
        QCOMPARE(boxes.texts, (QStringList{"'1.' is not a valid floating point value.",
                                           "'1.5' is not a valid floating point value."}));
        QCOMPARE(kestrome::DecimalSeparator(), '.');
    }

    void aboutPageShowsTitleLogoAndNote() {
        TForm1 window;
        QCOMPARE(Control<QLabel>(window, "Label17")->text(), QStringLiteral("Kestrome v1.6"));
        auto* logo = Control<QLabel>(window, "Image1");
        QVERIFY(!logo->pixmap().isNull());
        QCOMPARE(logo->geometry(), QRect(24, 48, 113, 121));
        // Every line break counts, so a trailing one in the note would add an empty eleventh
        // entry.
        const QStringList note =
            Control<QPlainTextEdit>(window, "Memo3")->toPlainText().split('\n');
        QCOMPARE(note.size(), 10);
        // contains compares whole lines, so the leading blanks matter: three before the first set
        // of values, two before the second.
        for (const char* line : {"   dX=-764.558;", "   dY=-361.229;", "   dZ=-178.374;",
                                 "  dX=-752;", "  dY=-358;", "  dZ=-179;"})
            QVERIFY2(note.contains(QString::fromLatin1(line)), line);
        for (const char* name : {"Label18", "Label19", "Label20", "Label80"})
            QVERIFY(!Control<QLabel>(window, name)->text().isEmpty());
        QVERIFY(Control<QLabel>(window, "Label18")->text().endsWith(QStringLiteral("開發")));
        QVERIFY(Control<QLabel>(window, "Label19")->text().startsWith(QStringLiteral("程式撰寫")));
    }

    // Anywhere on a link label opens its address; the other labels open nothing.
    void aboutLinksOpenWhereverClicked() {
        UrlRecorder recorder;
        // Sends these schemes to the recorder instead of the desktop, so the clicks start no
        // browser or mail program.
        for (const char* scheme : {"https", "http", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        TForm1 window;
        window.show();
        // These labels are clicked first, while the list is still empty, so an address opened by
        // one of them cannot be mistaken for a link's.
        for (const char* name : {"Label17", "Label20", "Label80"})
            QTest::mouseClick(Control(window, name), Qt::LeftButton);
        QVERIFY(recorder.opened.isEmpty());
        for (const char* name : {"Label18", "Label19"}) {
            QWidget* link = Control(window, name);
            QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(link->font().underline());
            // One click near the top left corner and one near the right edge, so a link that
            // covers only part of the label would be missed by at least one of them.
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(1, 1));
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() - 2, 8));
        }
        // Handlers are registered for the whole process, so they are removed to give these schemes
        // back to the desktop.
        for (const char* scheme : {"https", "http", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
        // Two labels with two clicks each: entries 0 and 1 come from Label18, entries 2 and 3 from
        // Label19, and each pair must be the same address.
        QCOMPARE(recorder.opened.size(), 4);
        QCOMPARE(recorder.opened[0], recorder.opened[1]);
        QCOMPARE(recorder.opened[2], recorder.opened[3]);
        QVERIFY(recorder.opened[0].scheme().startsWith("http"));
        QCOMPARE(recorder.opened[2].scheme(), QStringLiteral("mailto"));
        QVERIFY(recorder.opened[0].host().endsWith("example.org"));
        QVERIFY(recorder.opened[2].path().endsWith("@example.org"));
    }

    // On a fresh start the file dialogs open in the user's documents folder (home without one),
    // not in the working folder, which is the program's own when started from a shortcut.
    void dialogsFirstOpenInDocuments_data() {
        // Object name of a dialog that the window owns from the start. Each row fills either this
        // column or the next, and the empty one selects the branch in the test.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");  // opens the dialog, for one made when it opens
        QTest::newRow("batch open") << "OpenDialog1" << QString();
        QTest::newRow("batch save") << "SaveDialog1" << QString();
        QTest::newRow("fit open") << "FitOpenDialog" << QString();
        QTest::newRow("fit save") << "FitSaveDialog" << QString();
        QTest::newRow("table open") << QString() << "TableOpenButton";
        QTest::newRow("table save") << QString() << "TableSaveButton";
    }
    void dialogsFirstOpenInDocuments() {
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents folder can be named by the system and yet not exist, so both are checked
        // before falling back to home.
        const QString expected =
            QDir(!documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath())
                .absolutePath();
        // An empty folder of its own as the working folder, so a dialog that opens there gives a
        // path different from the expected one.
        QTemporaryDir working;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        // Built after the working folder has changed, because a dialog may take its folder at
        // construction. Held by pointer so that it can be destroyed before the folder is put back.
        auto window = std::make_unique<TForm1>();
        QString shown;
        if (button.isEmpty()) {
            shown = Control<QFileDialog>(*window, dialog)->directory().absolutePath();
        } else {
            window->show();
            // Set up before the click, since the dialog is modal and the click may not return
            // until it closes. The folder is read while the dialog is open, then it is rejected so
            // nothing is opened or saved.
            DialogAnswerer cancel([&](QWidget* modal) {
                if (auto* opened = qobject_cast<QFileDialog*>(modal)) {
                    shown = opened->directory().absolutePath();
                    opened->reject();
                }
            });
            Click(*window, button);
        }
        window.reset();
        // Leaves the temporary folder before QTemporaryDir removes it at the end, and before the
        // comparison, which returns early on failure. If no dialog appeared, shown is still empty
        // and the comparison fails.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(shown, expected);
    }
};

// Supplies main with the application object the widgets need. The .moc include below it is
// required because the Q_OBJECT classes are defined in a .cpp file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
