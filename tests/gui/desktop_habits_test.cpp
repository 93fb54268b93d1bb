// The window's desktop habits: page keys, focusable tab rows and their names for screen readers,
// the Tab order, Enter on the single-point pages, output edits wide enough for their digits, and
// the settings kept between runs (written to a temporary store, never the user's).
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QAbstractItemModel>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/multi_row_tabs.h"
#include "app/result_box.h"
#include "app/window_settings.h"
#include "gui_test_support.h"
#include "pages/batch_grid_model.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

using namespace kestrome_test;
using kestrome::MultiRowTabs;

namespace {

// In the page keys' table: the last page, whichever index the added pages give it.
constexpr int kLastPage = -1;

// Reads the model behind the view, so the result does not depend on scrolling or on what is
// painted. The expected lists below show the form: the row number first, then the cells, joined by
// bars, as in "1|121|23".
QStringList GridRows(const QTableView* grid) { return ModelRows(*grid->model()); }

// Opens the widget's context menu and triggers its command `text` (the menu may run its own
// event loop, so it is answered from a timer).
bool ChooseFromContextMenu(QWidget* widget, const QString& text) {
    // The timer starts before the event is sent and repeats until a popup is up, so it works
    // whether the menu blocks inside sendEvent or is shown after it returns. The result becomes
    // true only once the action's trigger() has returned, which is after the dialogs it runs
    // modally have been answered.
    bool chosen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // Stopped before the action runs: a triggered command may open a dialog with its own event
        // loop, and a further tick in there would look for a popup again. The stopped timer is
        // also the signal the wait below looks for.
        timer.stop();
        for (QAction* action : menu->actions()) {
            if (action->text() == text && action->isEnabled()) {
                // Closed before the trigger, so the popup is no longer up while the command runs
                // its own dialogs. The return right after the trigger keeps the loop from touching
                // the menu again once the command has run.
                menu->close();
                action->trigger();
                chosen = true;
                return;
            }
        }
        // A command that is absent or disabled closes the menu as well, so a blocking menu lets go
        // of sendEvent and the caller gets false.
        menu->close();
    });
    timer.start(5);
    // The event goes straight to the given widget, so callers with a grid or a result box pass its
    // viewport(), which is where a scroll area receives its context menu events.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &event);
    // Returns at once when the menu was already answered inside sendEvent. If no menu comes up,
    // the wait gives up after two seconds and the function returns false instead of hanging the
    // run.
    QTest::qWaitFor([&] { return !timer.isActive(); }, 2000);
    return chosen;
}

#ifdef _WIN32
// A file held open as another program holds it: without sharing, so no one else can open,
// replace or remove it while this lives.
class HeldFile {
  public:
    // The share mode 0 is what shuts others out. OPEN_EXISTING does not create the file, so a path
    // that cannot be opened leaves INVALID_HANDLE_VALUE and Held() tells the two apart; the
    // constructor itself reports nothing.
    explicit HeldFile(const QString& path)
        : handle_(CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() {
        if (Held()) CloseHandle(handle_);
    }
    // The object owns its handle, and a copy would close the same handle a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

// A drive letter that names no drive here ("Q:"), or empty when every one is taken.
QString MissingDrive() {
    // Bit 0 stands for drive A, so a letter's bit is its distance from 'A': for 'Q' that is 16.
    // The search covers Q to Y, and the caller skips its test case when none of these is free.
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter)
        if (!(drives & (1u << (letter - 'A')))) return QString(QChar(letter)) + u':';
    return QString();
}
#endif

// Turns widgets into object names, so a failed comparison prints readable names rather than
// addresses. The pointers must not be null, as the name is read straight through them.
QStringList Names(const QList<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* w : widgets) names << w->objectName();
    return names;
}

}  // namespace

// Qt Test runs the private slots: initTestCase once, then init and cleanup around each data row. A
// slot named with _data builds the table for the slot of the same name and runs before init, so it
// cannot use window_. Most cases take their window from ShownWindow(), set a page, send real key,
// mouse or drop events, and compare what the widgets, the files or the settings then hold. State
// that could pass from case to case, namely parameters, settings and window, is reset in init and
// cleanup.
class DesktopHabitsTest : public QObject {
    Q_OBJECT

  private:
    // Holds the ini file that initTestCase directs QSettings to. It lives as long as the test
    // object, so the path stays valid for all cases and the folder is removed at the end.
    QTemporaryDir settingsDir_;
    QTemporaryDir filesDir_;  // files a test case makes in its data function
    // Set by ShownWindow() and dropped in cleanup(). Cases that build a TForm1 of their own leave
    // this one null, or keep the closed first window in it.
    std::unique_ptr<TForm1> window_;

    // A shown, active window, as keyboard shortcuts need.
    TForm1& ShownWindow() {
        // The returned reference is valid until cleanup() or the next call, which replaces the
        // window. Failing to activate only warns here; a case that needs the focus then fails at
        // its own focus check, with the warning as a hint.
        window_ = std::make_unique<TForm1>();
        window_->show();
        QApplication::setActiveWindow(window_.get());
        if (!QTest::qWaitForWindowActive(window_.get())) qWarning("the window did not activate");
        return *window_;
    }

    // Both lookups go by object name in window_, so ShownWindow() must have run first. The pages
    // and their tab rows are two separate widgets: tests read the current page from this one and
    // send keys to the other.
    QTabWidget* Pages() const { return Control<QTabWidget>(*window_, "PageControl1"); }
    MultiRowTabs* Tabs() const { return Control<MultiRowTabs>(*window_, "PageControl1Tabs"); }

    // QSettings cannot be copied, so this relies on the returned temporary being built in place in
    // the caller. Each call opens the store anew from the organisation and application names,
    // which initTestCase must have set before. Objects on the same file within a process share
    // their data, so a test sees what the window wrote.
    static QSettings Settings() {
        return QSettings(QSettings::IniFormat, QSettings::UserScope,
                         QCoreApplication::organizationName(), QCoreApplication::applicationName());
    }

  private slots:
    // The store's path and both names are set before the first QSettings or window exists, because
    // setPath() has no effect on objects already made. The C locale fixes the decimal point, on
    // which the expected numbers rely.
    void initTestCase() {
        QVERIFY(settingsDir_.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
        QApplication::setApplicationName(QStringLiteral("kestrome"));
        QApplication::setOrganizationName(QStringLiteral("KestromeTest"));
        QLocale::setDefault(QLocale::c());
    }
    // Runs before each data row, so a frame or folder kept by one row cannot decide where the next
    // row's window or dialog opens.
    void init() {
        ResetParameters();
        Settings().clear();
    }
    // Qt Test calls this also after a failed check has left a test early, so a window never
    // outlives its case. It goes first, before the parameters are reset.
    void cleanup() {
        window_.reset();
        ResetParameters();
    }

    // ---- Page keys ----------------------------------------------------------------------

    void pageKeysWorkFromAnywhere_data() {
        // "from" and "to" are page indices and may be kLastPage; "focus" names the widget that
        // gets the key. Key and modifiers travel as int and are turned back into Qt types in the
        // test. The focus widgets are chosen for handling keys themselves: line edits, a grid, a
        // result box and the tab rows.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("to");
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const int last = -1;  // the last page
        // The parameter bar lies outside the pages, so the key must be caught for the whole
        // window. From the last page one step forward gives 0.
        QTest::newRow("Ctrl+Tab in the parameter bar wraps to the first page")
            << int(Qt::Key_Tab) << ctrl << kLastPage << "LabeledEdit2" << 0;
        QTest::newRow("Ctrl+Tab in an input edit") << int(Qt::Key_Tab) << ctrl << 0 << "Edit2" << 1;
        QTest::newRow("Ctrl+PageDown in a grid")
            << int(Qt::Key_PageDown) << ctrl << 7 << "StringGrid5" << 8;
        // The same key press can arrive in two forms: as Backtab with Shift set, or as Tab with
        // Shift. This row and the next send one form each, and both must go one page back: 6 to 5
        // and 3 to 2.
        QTest::newRow("Ctrl+Shift+Tab in a result box")
            << int(Qt::Key_Backtab) << ctrlShift << 6 << "Memo2" << 5;
        QTest::newRow("Ctrl+Shift+Tab as Tab with Shift")
            << int(Qt::Key_Tab) << ctrlShift << 3 << "Edit19" << 2;
        QTest::newRow("Ctrl+PageUp wraps to the last page")
            << int(Qt::Key_PageUp) << ctrl << 0 << "Edit1" << kLastPage;
        QTest::newRow("Ctrl+PageUp on the tab rows")
            << int(Qt::Key_PageUp) << ctrl << 9 << "PageControl1Tabs" << 8;
    }
    void pageKeysWorkFromAnywhere() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, from);
        QFETCH(QString, focus);
        QFETCH(int, to);
        TForm1& window = ShownWindow();
        // Resolved here and not in the table, because the page count is known only once a window
        // exists.
        if (from == kLastPage) from = Pages()->count() - 1;
        if (to == kLastPage) to = Pages()->count() - 1;
        // The page comes before the focus: a widget on a hidden page cannot become the focus
        // widget. The wait that follows makes sure the key is really sent from the intended place.
        Pages()->setCurrentIndex(from);
        QWidget* target = Control(window, focus);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Pages()->currentIndex(), to);
    }

    // ---- Tab rows -----------------------------------------------------------------------

    void tabRowsTakeFocusAndArrowKeys() {
        TForm1& window = ShownWindow();
        // LabeledEdit4 is the last stop of the parameter bar, so a single Tab from it must land on
        // the tab rows.
        Edit(window, "LabeledEdit4")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Tabs());

        struct Step {
            Qt::Key key;
            int index;
        };
        // From 關於 (12) Right goes on to the first added page.
        const int last = Pages()->count() - 1;
        // The steps build on each other. Home goes to 0, Left at 0 stays at 0 (arrow keys stop at
        // the end, unlike Ctrl+PageUp, which wraps), then Right, Right, Left give 1, 2, 1, and End
        // goes to the last page.
        const Step steps[] = {{Qt::Key_Right, 13}, {Qt::Key_Home, 0},  {Qt::Key_Left, 0},
                              {Qt::Key_Right, 1},  {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                              {Qt::Key_End, last}};
        for (const Step& step : steps) {
            QTest::keyClick(Tabs(), step.key);
            QCOMPARE(Pages()->currentIndex(), step.index);
            // The page change must not pull the focus into the new page, or the next arrow key
            // would no longer reach the tab rows.
            QCOMPARE(QApplication::focusWidget(), Tabs());
        }
    }

    // Focus reached with the keyboard shows a mark on the current tab.
    void focusedTabRowsShowAMark() {
        TForm1& window = ShownWindow();
        // The page is fixed before both pictures, and the first is taken with the focus in an
        // edit, so the focus is the intended difference between them. The second focus change goes
        // through a Tab key, as the mark is expected for focus gained that way.
        Pages()->setCurrentIndex(0);
        Edit(window, "LabeledEdit1")->setFocus();
        const QImage unfocused = Tabs()->grab().toImage();
        Edit(window, "LabeledEdit4")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Tabs());
        QVERIFY(Tabs()->grab().toImage() != unfocused);
    }

    void tabsAreNamedForScreenReaders() {
        TForm1& window = ShownWindow();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Tabs());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        // One child per page, in page order. The loop then checks the links in both directions,
        // child to parent and parent to index, since a screen reader walks the tree either way.
        QCOMPARE(list->childCount(), Pages()->count());
        for (int i = 0; i < Pages()->count(); ++i) {
            QAccessibleInterface* tab = list->child(i);
            QVERIFY(tab && tab->isValid());
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), Pages()->tabText(i));
            QCOMPARE(tab->parent(), list);
            QCOMPARE(list->indexOfChild(tab), i);
            // Page 12 is the one a new window opens on, so exactly that tab must report itself
            // selected.
            QCOMPARE(tab->state().selected, i == 12);
            QVERIFY(!tab->rect().isEmpty());
        }
        // A screen reader's "press" shows the page.
        QAccessibleInterface* tab = list->child(4);
        // Goes through the accessibility action instead of a click. Tab 4 belongs to TabSheet7, so
        // the page is checked by its widget and not merely by its index.
        tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(Pages()->currentWidget(), Control(window, "TabSheet7"));
        QVERIFY(tab->state().selected);
        // The tab's rectangle is in screen coordinates, as childAt() takes them, and is read after
        // the press. Its centre must lead back to the very same interface object, so the list has
        // to hand out one lasting object per tab, not a fresh one per query.
        QCOMPARE(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
    }

    // ---- Tab order ----------------------------------------------------------------------

    // From the first parameter, Tab visits the bar, the tab rows, then the current page in
    // reading order, and comes back to the first parameter.
    void tabOrderFollowsReadingOrder_data() {
        // "stops" holds only the page's own part of the round; the test puts the five stops of the
        // parameter bar and tab rows in front. A radio group counts as one stop, listed by its
        // _Item0, and a grid as one too: Tab leaves it instead of walking through its cells.
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("WGS84 to GRS67")
            << 0 << QStringList{"Edit1", "Edit2", "Edit3", "Button1", "Edit4",  "Edit5", "Edit6",
                                "Edit7", "Edit8", "Edit9", "Edit10",  "Edit11", "Edit12"};
        QTest::newRow("GRS67 to WGS84") << 2
                                        << QStringList{"RadioGroup2_Item0",
                                                       "Edit13",
                                                       "Edit14",
                                                       "Edit15",
                                                       "Button2",
                                                       "Edit16",
                                                       "Edit17",
                                                       "Edit18",
                                                       "Edit22",
                                                       "Edit23",
                                                       "Edit24"};
        QTest::newRow("TWD97 to GRS67") << 4
                                        << QStringList{"RadioGroup7_Item0",
                                                       "Edit34",
                                                       "Edit35",
                                                       "Edit36",
                                                       "Button11",
                                                       "Edit37",
                                                       "Edit38",
                                                       "Edit39",
                                                       "Edit40",
                                                       "Edit41",
                                                       "Edit42",
                                                       "Edit43",
                                                       "Edit44",
                                                       "Edit45"};
        QTest::newRow("batch WGS84 to GRS67")
            << 6 << QStringList{"RadioGroup3_Item0", "Button6", "StringGrid1", "Button5", "Memo2"};
        QTest::newRow("batch GRS67 to TWD97")
            << 9 << QStringList{"RadioGroup4_Item0", "RadioGroup6_Item0", "Button10",
                                "StringGrid3",       "Button8",           "Memo4"};
    }
    void tabOrderFollowsReadingOrder() {
        QFETCH(int, page);
        QFETCH(QStringList, stops);
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(page);
        QWidget* first = Edit(window, "LabeledEdit1");
        first->setFocus();
        QList<QWidget*> visited;
        // The widget is noted before the key is sent, and the round ends when the first parameter
        // has the focus again, so that one is listed once. The longest round here has 5 + 14 = 19
        // stops; the limit of 40 turns a focus that never comes back into a failed comparison
        // instead of an endless loop.
        for (int i = 0; i < 40; ++i) {
            visited << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == first) break;
        }
        const QStringList expected = QStringList{"LabeledEdit1", "LabeledEdit2", "LabeledEdit3",
                                                 "LabeledEdit4", "PageControl1Tabs"} +
                                     stops;
        QCOMPARE(Names(visited), expected);
    }

    void tabLeavesAnEditedResultBox() {
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(9);
        auto* box = Control<kestrome::ResultBox>(window, "Memo4");
        box->setFocus();
        // Typing is what brings the editor into being, hence the check for non-null. Keys go to
        // the current focus widget and not to the box, because the editor may hold the focus by
        // then.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QVERIFY(box->Editor() != nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The result box is the last stop of page 9, so Tab must come round to the first
        // parameter. The second check makes sure the key was not also taken as text.
        QCOMPARE(Names({QApplication::focusWidget()}), QStringList{"LabeledEdit1"});
        QVERIFY(!box->Text().contains('\t'));
    }

    // ---- Single-point pages -------------------------------------------------------------

    void enterInAnInputConverts_data() {
        // Return and the keypad's Enter are different Qt keys, so both occur in the table. An
        // empty "expected" asks only that some number comes out; the first two rows compare all
        // digits.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");
        QTest::newRow("WGS84 to GRS67, Return in the height")
            << 0 << "Edit3" << int(Qt::Key_Return) << "Edit4"
            << "-3025389.58948557";
        QTest::newRow("WGS84 to TWD97, keypad Enter in the longitude")
            << 1 << "Edit46" << int(Qt::Key_Enter) << "Edit49"
            << "-3025389.56593167";
        QTest::newRow("GRS67 to WGS84") << 2 << "Edit14" << int(Qt::Key_Return) << "Edit22"
                                        << "";
        QTest::newRow("GRS67 to TWD97") << 3 << "Edit19" << int(Qt::Key_Return) << "Edit28"
                                        << "";
        QTest::newRow("TWD97 to GRS67") << 4 << "Edit35" << int(Qt::Key_Return) << "Edit41"
                                        << "";
        QTest::newRow("TWD97 to WGS84") << 5 << "Edit60" << int(Qt::Key_Return) << "Edit65"
                                        << "";
    }
    void enterInAnInputConverts() {
        QFETCH(int, page);
        QFETCH(QString, input);
        QFETCH(int, key);
        QFETCH(QString, output);
        QFETCH(QString, expected);
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(page);
        QLineEdit* out = Edit(window, output);
        // Nothing is typed into the inputs: the conversion works on the values the window opens
        // with. Keeping the old output shows that the key really set off a conversion, even in the
        // rows without an expected number.
        const QString before = out->text();
        QTest::keyClick(Edit(window, input), Qt::Key(key));
        QVERIFY(out->text() != before);
        bool number = false;
        out->text().toDouble(&number);
        QVERIFY(number);
        if (!expected.isEmpty()) QCOMPARE(out->text(), expected);
        // The tooltip must follow the output, so it carries the complete number too.
        QCOMPARE(out->toolTip(), out->text());
    }

    // Each output edit shows the widest value of its kind whole: the text's advance fits the
    // edit's text area, and the edit shows the same pixels with the cursor at either end (it
    // does not scroll).
    void outputDigitsFit_data() {
        // The row names are the edits' object names. Within a group the position decides the
        // value: the first grid edit gets the easting and the second the northing, and likewise
        // longitude before latitude. Two pages have no grid edits, so their inner loop adds
        // nothing.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("widest");
        const QString cartesian = QStringLiteral("-3025389.58948557");
        const QString easting = QStringLiteral("249171.105947612");
        const QString northing = QStringLiteral("2544488.52697618");
        const QString longitude = QStringLiteral("120.991914121308");
        const QString latitude = QStringLiteral("23.0017753181922");
        struct Row {
            QStringList cartesian, grid, geographic;
        };
        const Row pages[] = {
            {{"Edit4", "Edit5", "Edit6"}, {"Edit7", "Edit8"}, {"Edit10", "Edit11"}},
            {{"Edit49", "Edit50", "Edit51"}, {"Edit55", "Edit56"}, {"Edit52", "Edit53"}},
            {{"Edit16", "Edit17", "Edit18"}, {}, {"Edit22", "Edit23"}},
            {{"Edit61", "Edit62", "Edit63"}, {}, {"Edit64", "Edit65"}},
            {{"Edit25", "Edit26", "Edit27"}, {"Edit28", "Edit29"}, {"Edit31", "Edit32"}},
            {{"Edit37", "Edit38", "Edit39"}, {"Edit40", "Edit41"}, {"Edit43", "Edit44"}},
        };
        for (const Row& page : pages) {
            for (const QString& name : page.cartesian)
                QTest::newRow(qPrintable(name)) << name << cartesian;
            for (int i = 0; i < page.grid.size(); ++i)
                QTest::newRow(qPrintable(page.grid[i]))
                    << page.grid[i] << (i == 0 ? easting : northing);
            for (int i = 0; i < page.geographic.size(); ++i)
                QTest::newRow(qPrintable(page.geographic[i]))
                    << page.geographic[i] << (i == 0 ? longitude : latitude);
        }
    }
    void outputDigitsFit() {
        QFETCH(QString, edit);
        QFETCH(QString, widest);
        // Never shown, so the edit has no focus and no blinking cursor can get into the pictures
        // compared below.
        TForm1 window;
        QLineEdit* box = Edit(window, edit);
        QVERIFY(box->font().bold());
        // The width sets the room for text: 121 - 8 = 113 pixels. Bold is checked first because it
        // widens the digits, and the measurement below uses the edit's own font.
        QCOMPARE(box->size(), QSize(121, 24));
        // Frame and the edit's inner margins: 2 + 2 pixels on either side.
        QVERIFY2(QFontMetrics(box->font()).horizontalAdvance(widest) <= box->width() - 8,
                 qPrintable(QStringLiteral("%1 px").arg(
                     QFontMetrics(box->font()).horizontalAdvance(widest))));
        box->setText(widest);
        box->setCursorPosition(0);
        const QImage atStart = box->grab().toImage();
        box->setCursorPosition(widest.size());
        // A line edit scrolls to keep its cursor visible. Were the text too wide, the end of the
        // number would show now and its start before, and the pictures would differ.
        QCOMPARE(box->grab().toImage(), atStart);
    }

    // ---- Settings -------------------------------------------------------------------------

    void fullyOnScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("placed");
        // Two screens side by side, the second one smaller and lower.
        QTest::newRow("already on the first")
            << QRect(100, 50, 800, 500) << QRect(100, 50, 800, 500);
        QTest::newRow("on the second") << QRect(2000, 300, 800, 500) << QRect(2000, 300, 800, 500);
        // The second screen spans x from 1920 to 3520. The frame would end at 2900 + 800 = 3700,
        // so it moves left to 3520 - 800 = 2720; its size stays.
        QTest::newRow("past the right edge of the second")
            << QRect(2900, 300, 800, 500) << QRect(2720, 300, 800, 500);
        // The frame covers x from 1500 to 2300: 420 pixels on the first screen and 380 on the
        // second, where it also loses the top 100 rows. The first screen wins, and the frame moves
        // left to 1920 - 800 = 1120.
        QTest::newRow("straddling, mostly on the first")
            << QRect(1500, 100, 800, 500) << QRect(1120, 100, 800, 500);
        QTest::newRow("above the top") << QRect(100, -300, 800, 500) << QRect(100, 0, 800, 500);
        // With no overlap the first screen is taken, and the frame goes to its nearest place
        // there: x from -5000 up to 0, y from 4000 down to 1080 - 500 = 580.
        QTest::newRow("on no screen: onto the first")
            << QRect(-5000, 4000, 800, 500) << QRect(0, 580, 800, 500);
        QTest::newRow("larger than the screen keeps the top-left on it")
            << QRect(-50, -50, 2500, 1500) << QRect(0, 0, 2500, 1500);
    }
    void fullyOnScreen() {
        QFETCH(QRect, frame);
        QFETCH(QRect, placed);
        const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 200, 1600, 900)};
        QCOMPARE(kestrome::FullyOnScreen(frame, screens), placed);
    }

    void windowOpensWhereItWasClosed() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        {
            TForm1& window = ShownWindow();
            // The spot lies inside the available area, so opening again has no need to shift it.
            // The wait covers window systems that carry out a move later.
            window.move(screen.left(), screen.top() + 20);
            QTRY_COMPARE(window.pos(), QPoint(screen.left(), screen.top() + 20));
            window.close();
        }
        // The first window is closed but still owned by window_, so the frame must be written on
        // closing and not only on destruction.
        QVERIFY(Settings().contains("window/frame"));
        TForm1 again;
        QCOMPARE(again.pos(), QPoint(screen.left(), screen.top() + 20));
    }

    // The kept frame as kestrome.ini holds it; any integers may stand there (an edited file, a
    // desktop of another size), and the window still opens wholly on a screen.
    void windowLeftOffScreenComesBackOnScreen_data() {
        // Both values are in the ini file's order: x, y, width, height. The extreme rows aim at
        // integer arithmetic: 2147483000 + 800 is 2147483800, above the largest 32-bit value
        // 2147483647, so an edge worked out in plain int would overflow. The last row pairs a
        // harmless frame with an inner geometry that does the same.
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("geometry");
        QTest::newRow("below and left of every screen")
            << QByteArray("-4000 9000 871 509") << QByteArray("-4000 9000 871 509");
        QTest::newRow("corner near the largest integer")
            << QByteArray("2147483000 2147483000 800 600")
            << QByteArray("2147483000 2147483000 800 600");
        QTest::newRow("corner near the smallest integer")
            << QByteArray("-2147483000 -2147483000 800 600")
            << QByteArray("-2147483000 -2147483000 800 600");
        QTest::newRow("frame of the largest size")
            << QByteArray("0 0 2147483647 2147483647") << QByteArray("10 30 800 600");
        QTest::newRow("inner geometry larger than the frame")
            << QByteArray("100 100 800 600") << QByteArray("2147483000 2147483000 2147483647 9");
    }
    void windowLeftOffScreenComesBackOnScreen() {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, geometry);
        {
            // Written as raw text so that the exact stored form is tested. The folder may not
            // exist yet, as nothing need have been saved, and the block closes the file before the
            // settings are read.
            QFile ini(Settings().fileName());
            QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write("[window]\nframe=@Rect(" + frame + ")\ngeometry=@Rect(" + geometry + ")\n");
        }
        // Shows that the handwritten entry is seen as a setting; otherwise the window would open
        // at its default place and the test would pass without testing anything.
        QVERIFY(Settings().contains("window/frame"));
        TForm1 window;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(window.pos()));
        // The lower edge is checked only where the window can fit; on a screen lower than the
        // window, a visible top-left corner is all that is asked.
        if (screen.height() >= window.height())
            QVERIFY(window.frameGeometry().bottom() <= screen.bottom());
    }

    // The open dialog starts in the folder of the last file chosen, also in a later run.
    void openDialogStartsInLastFolder() {
        QTemporaryDir first, second;
        // Stored before the window is made, as if left by an earlier run.
        Settings().setValue("folders/open", first.path());
        TForm1& window = ShownWindow();
        QString shownFolder;
        {
            // Answers modal dialogs for as long as it lives, so its block ends before the next
            // answerer starts. Rejecting the dialog leaves the choice of folder to the second
            // part.
            DialogAnswerer cancel([&](QWidget* modal) {
                if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                    shownFolder = dialog->directory().absolutePath();
                    dialog->reject();
                }
            });
            Click(window, "Button6");
        }
        QCOMPARE(shownFolder, QDir(first.path()).absolutePath());

        const QString file = second.filePath("points.txt");
        QFile points(file);
        QVERIFY(points.open(QIODevice::WriteOnly));
        points.write("121,23\r\n");
        points.close();
        {
            DialogAnswerer choose([&](QWidget* modal) {
                if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
                    // QFileDialog declares accept() protected, while it is public in QDialog. The
                    // call is virtual, so the file dialog's own accept still runs.
                    static_cast<QDialog*>(dialog)->accept();
                }
            });
            Click(window, "Button15");
        }
        // The second choice was made with another load button than the first, so both are tied to
        // the one stored folder, which is now the second one.
        QCOMPARE(Settings().value("folders/open").toString(), QDir(second.path()).absolutePath());
    }

    // ---- Batch pages: drop, paste, save, copy -------------------------------------------

    // A file dropped anywhere on a page loads as the open dialog's choice does; the dialog then
    // opens on it.
    void dropLoadsTheFile_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("grid");
        QTest::newRow("on the sheet") << 6 << "TabSheet2"
                                      << "StringGrid1";
        QTest::newRow("on the grid") << 8 << "StringGrid2"
                                     << "StringGrid2";
        QTest::newRow("on the result box") << 11 << "Memo7"
                                           << "StringGrid6";
        QTest::newRow("on the load button") << 9 << "Button10"
                                            << "StringGrid3";
    }
    void dropLoadsTheFile() {
        QFETCH(int, page);
        QFETCH(QString, target);
        QFETCH(QString, grid);
        QTemporaryDir dir;
        const QString file = WriteFile(dir, "points.txt", "121,23\r\n122 24\r\n");
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(page);
        QWidget* on = Control(window, target);
        // For scroll areas such as the grid and the result box, drops arrive at the viewport, so
        // the event is sent there.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(on)) on = area->viewport();
        QVERIFY(DropUrls(on, {QUrl::fromLocalFile(file)}));
        // Loading may finish after the drop event has returned, hence the wait. The file separates
        // one line by a comma and the other by a space, and both must split into two cells.
        QTRY_COMPARE(GridRows(Control<QTableView>(window, grid)),
                     (QStringList{"1|121|23", "2|122|24"}));

        // Answers the load dialog with no file, so nothing new is loaded; only the path the dialog
        // started on is of interest. For pages 8, 9 and 11 the same Button15 is clicked, so the
        // dropped file must be remembered across pages.
        FileAnswerer cancel{QString()};
        Click(window, page == 6 ? "Button6" : "Button15");
        QCOMPARE(cancel.DialogStart, file);
    }

    // A drop the page cannot load shows why and changes nothing; a file that cannot be opened
    // gives the open dialog's error.
    void refusedDropShowsMessage_data() {
        // The table makes its special files in filesDir_, a member, because they must still exist
        // when the rows run, after this function has returned.
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("message");
        QTest::newRow("two files") << QStringList{"file:///tmp/a.txt", "file:///tmp/b.txt"}
                                   << QStringLiteral("一次只能拖放一個點位檔；拖放了 2 項.");
        QTest::newRow("a web address")
            << QStringList{"https://example.org/points.txt"}
            << QStringLiteral("只能載入本機上的檔案：https://example.org/points.txt.");
        QTest::newRow("a file that is not there") << QStringList{"file:///nonexistent/points.txt"}
                                                  << "Cannot open file /nonexistent/points.txt.";
#ifdef _WIN32
        // Windows has no device files or named pipes a drop can name.
        QTest::newRow("a folder") << QStringList{QUrl::fromLocalFile(filesDir_.path()).toString()}
                                  << QStringLiteral("只能載入一般檔案；%1 是資料夾.")
                                         .arg(QDir::toNativeSeparators(filesDir_.path()));
#else
        // Files that never end, or block until another program writes, are not read at all.
        QTest::newRow("a device that never ends")
            << QStringList{"file:///dev/zero"}
            << QStringLiteral("只能載入一般檔案；/dev/zero 是裝置、管道或通訊端.");
        QTest::newRow("a folder") << QStringList{"file:///"}
                                  << QStringLiteral("只能載入一般檔案；/ 是資料夾.");
        const QString fifo = filesDir_.filePath("pipe.txt");
        // The existence check lets the function run again in the same folder, where mkfifo would
        // fail on the existing name. Without the pipe the row would test something else, so
        // failure ends the run.
        if (!QFile::exists(fifo) && mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
            qFatal("cannot make a named pipe");
        QTest::newRow("a named pipe")
            << QStringList{QUrl::fromLocalFile(fifo).toString()}
            << QStringLiteral("只能載入一般檔案；%1 是裝置、管道或通訊端.").arg(fifo);
#endif
        // Larger than a page loads, by one byte (a sparse file: it takes no disk).
        const QString large = filesDir_.filePath("large.txt");
        QFile sparse(large);
        if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(kestrome::kMaxPointFileBytes + 1))
            qFatal("cannot make a large file");
        // The one byte above the limit vanishes when sizes are given in MiB, so the message names
        // 1024 MiB for both the file and the limit.
        QTest::newRow("a file too large")
            << QStringList{QUrl::fromLocalFile(large).toString()}
            << QDir::toNativeSeparators(large) +
                   " is too large to load (1024 MiB; a page loads up to 1024 MiB); "
                   "kestrome-convert converts a file of any size.";
    }
    void refusedDropShowsMessage() {
        QFETCH(QStringList, urls);
        QFETCH(QString, message);
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(7);
        auto* grid = Control<QTableView>(window, "StringGrid5");
        const QStringList before = GridRows(grid);
        QList<QUrl> list;
        for (const QString& url : urls) list << QUrl(url);
        FileAnswerer answers{QString()};
        // The drop itself must be accepted although its content is refused; only so does the page
        // get to show a reason. The message may come after the event has returned, hence the wait
        // on the next line.
        QVERIFY(DropUrls(Control(window, "TabSheet11"), list));
        QTRY_COMPARE(answers.Messages, QStringList{message});
        QCOMPARE(GridRows(grid), before);
    }

    // Rows copied from a spreadsheet (tab-separated, CR LF) load as a point file's text.
    void pasteLoadsClipboardText_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Ctrl+V") << false;
        QTest::newRow("context menu") << true;
    }
    void pasteLoadsClipboardText() {
        QFETCH(bool, fromMenu);
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(9);
        auto* grid = Control<QTableView>(window, "StringGrid3");
        // The second line is quoted, as a spreadsheet may copy its cells. The quotes must be gone
        // in the grid: 249000, not "249000".
        QApplication::clipboard()->setText(
            QStringLiteral("249158.6432479\t2544489.3730125\r\n"
                           "\"249000\"\t\"2544000\"\r\n"));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        if (fromMenu)
            QVERIFY(ChooseFromContextMenu(grid->viewport(), QStringLiteral("貼上")));
        else
            QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(GridRows(grid),
                 (QStringList{"1|249158.6432479|2544489.3730125", "2|249000|2544000"}));
        // Converts the pasted rows, so they are shown to be usable numbers and not just matching
        // text. The expected list has no trailing zeros: 249828.9 stands beside 2543794.619.
        Click(window, "Button8");
        QCOMPARE(Control<kestrome::ResultBox>(window, "Memo4")->Text(),
                 QStringLiteral("249987.543 2544283.99\n249828.9 2543794.619\n"));
    }

    void pasteWithoutTextShowsMessage() {
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(6);
        auto* grid = Control<QTableView>(window, "StringGrid1");
        const QStringList before = GridRows(grid);
        // An empty clipboard must give exactly one message and leave the grid as it was; the rows
        // before are kept for that comparison.
        QApplication::clipboard()->clear();
        grid->setFocus();
        FileAnswerer answers{QString()};
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(answers.Messages, QStringList{QStringLiteral("剪貼簿中沒有可載入的文字.")});
        QCOMPARE(GridRows(grid), before);
    }

    // "Save results…" writes the box's text as UTF-8 with CR LF line ends; the save dialog
    // remembers its folder.
    void saveResultsWritesCrLfFile_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Ctrl+S") << false;
        QTest::newRow("context menu") << true;
    }
    void saveResultsWritesCrLfFile() {
        QFETCH(bool, fromMenu);
        QTemporaryDir dir;
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(6);
        // The empty line in the middle must survive paste, compute and save as an empty row, so
        // that result lines and grid rows keep the same numbers.
        QApplication::clipboard()->setText(QStringLiteral("121 23\n\n120 22\n"));
        auto* grid = Control<QTableView>(window, "StringGrid1");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        Click(window, "Button5");
        auto* box = Control<kestrome::ResultBox>(window, "Memo2");
        const QString file = dir.filePath("results.txt");
        FileAnswerer answers(file);
        if (fromMenu) {
            QVERIFY(ChooseFromContextMenu(box->viewport(), QStringLiteral("儲存結果…")));
        } else {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
        }
        // One file dialog and no message: a fresh, complete result list is saved without a
        // question.
        QCOMPARE(answers.Shown, 1);
        QCOMPARE(answers.Messages, QStringList());
        QCOMPARE(ReadFile(file), QByteArray("249171.11 2544488.53\r\n\r\n145914.99 2434099.6\r\n"));
        // The folder must hold the results alone, so a helper file used while writing may not stay
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"results.txt"});
        QCOMPARE(Settings().value("folders/save").toString(), QDir(dir.path()).absolutePath());
    }

    // "Save results…" also writes CSV for Excel: comma-separated fields, a field holding a comma
    // quoted, UTF-8 with a byte order mark, CR LF; an empty line stays, so line k is row k. The
    // name's suffix decides, or the chosen filter for a name without one.
    void saveResultsAsCsv_data() {
        QTest::addColumn<QString>("results");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("csvFilter");
        QTest::addColumn<QString>("saved");  // the file written, in the dialog's folder
        QTest::addColumn<QByteArray>("bytes");
        const QString list = QStringLiteral("249171.11 2544488.53\n\n145914.99 2434099.6\n");
        // The literal is split after the byte order mark on purpose: a hex escape takes in all hex
        // digits that follow, so the digits of 249171 would otherwise become part of \xBF.
        const QByteArray csv(
            "\xEF\xBB\xBF"
            "249171.11,2544488.53\r\n\r\n145914.99,2434099.6\r\n");
        const QByteArray text("249171.11 2544488.53\r\n\r\n145914.99 2434099.6\r\n");
        QTest::newRow("named .csv") << list << "out.csv" << false << "out.csv" << csv;
        QTest::newRow("named .CSV") << list << "out.CSV" << false << "out.CSV" << csv;
        QTest::newRow("CSV filter, no suffix") << list << "out" << true << "out.csv" << csv;
        // The suffix wins over the filter: a name ending in .txt is written as plain text though
        // CSV was chosen.
        QTest::newRow("CSV filter, named .txt") << list << "out.txt" << true << "out.txt" << text;
        QTest::newRow("text filter, no suffix") << list << "out" << false << "out.txt" << text;
        // Runs of blanks count as one separator, and blanks at either end of a line add no field.
        // The decimal comma makes 249171,11 a quoted field, and inner quotes are doubled: "23"
        // becomes """23""".
        QTest::newRow("decimal commas and a quote, edited in")
            << QStringLiteral("249171,11   2544488,53\r\n\t121 \"23\"  \n") << "out.csv" << false
            << "out.csv"
            << QByteArray("\xEF\xBB\xBF\"249171,11\",\"2544488,53\"\r\n121,\"\"\"23\"\"\"\r\n");
    }
    void saveResultsAsCsv() {
        QFETCH(QString, results);
        QFETCH(QString, name);
        QFETCH(bool, csvFilter);
        QFETCH(QString, saved);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(6);
        auto* box = Control<kestrome::ResultBox>(window, "Memo2");
        // Set directly, without a compute, so the table can use lists no conversion would give,
        // such as quotes and decimal commas.
        box->SetText(results);
        DialogAnswerer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return;
            if (csvFilter) {  // the second filter, chosen from the keyboard
                auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QTest::keyClick(filters, Qt::Key_Down);
            }
            dialog->setDirectory(dir.path());
            // The name goes in last, after the filter and the folder, so accept() works on exactly
            // this name and nothing set earlier can change it.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            static_cast<QDialog*>(dialog)->accept();
        });
        QVERIFY(ChooseFromContextMenu(box->viewport(), QStringLiteral("儲存結果…")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
        QCOMPARE(ReadFile(dir.filePath(saved)), bytes);
    }

    // A file that cannot be written shows the error and leaves nothing behind.
    void saveFailureShowsErrorAndLeavesNoFile() {
        QTemporaryDir dir;
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(6);
        Click(window, "Button5");  // two empty rows: two empty lines
        const QString missing = dir.filePath("no such folder/results.txt");
        {
            FileAnswerer answers(missing);
            Control(window, "Memo2")->setFocus();
            QTest::keyClick(Control(window, "Memo2"), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(answers.Messages.size(), 1);
            // Only the start is compared, because the rest of the message gives the reason for the
            // failure. On failure the whole message is printed.
            QVERIFY2(answers.Messages.first().startsWith(QStringLiteral("無法建立檔案 ") +
                                                         QDir::toNativeSeparators(missing)),
                     qPrintable(answers.Messages.first()));
        }
        QVERIFY(!QFile::exists(missing));
        // Hidden files are listed too, so a temporary file with a hidden name would also be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

#ifdef _WIN32
    // Windows' own refusals: a file another program holds open without sharing, a read-only
    // file, a drive that is not there. Loading from or saving to one says why and loses
    // nothing: the grid, the result list and the file stay as they were, and nothing is left
    // beside the file.
    void windowsRefusalsLoseNothing_data() {
        // The "message" column keeps its %1 until the test fills in the path, which is not known
        // before the row runs.
        QTest::addColumn<QString>("file");  // "held", "read-only" or "missing drive"
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("message");  // how it starts; %1: the file as the page names it
        const QString cannotOpen = QStringLiteral("Cannot open file %1.");
        const QString cannotCreate = QStringLiteral("無法建立檔案 %1：");
        QTest::newRow("a held file, dropped") << "held" << false << cannotOpen;
        QTest::newRow("a held file, saved over") << "held" << true << cannotCreate;
        QTest::newRow("a read-only file, saved over") << "read-only" << true << cannotCreate;
        QTest::newRow("a missing drive, dropped") << "missing drive" << false << cannotOpen;
        QTest::newRow("a missing drive, saved to") << "missing drive" << true << cannotCreate;
    }
    void windowsRefusalsLoseNothing() {
        QFETCH(QString, file);
        QFETCH(bool, save);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QByteArray old("120 22\r\n");
        QString path;
        if (file == QLatin1String("missing drive")) {
            path = MissingDrive();
            if (path.isEmpty()) QSKIP("every drive letter names a drive here");
            path += QStringLiteral("/points.txt");
        } else {
            // The old content differs from what the compute below yields, so a file overwritten by
            // mistake would be noticed.
            path = WriteFile(dir, "points.txt", old);
        }
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(6);
        auto* grid = Control<QTableView>(window, "StringGrid1");
        auto* box = Control<kestrome::ResultBox>(window, "Memo2");
        QApplication::clipboard()->setText(QStringLiteral("121 23\n"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        Click(window, "Button5");
        const QStringList rows = GridRows(grid);
        const QString results = box->Text();
        // Pins the starting state, so "unchanged" further down means a real list of results and
        // not an empty box.
        QCOMPARE(results, QStringLiteral("249171.11 2544488.53\n"));

        QStringList messages;
        {
            // Only the "held" rows get a path; the others must end up without a handle, and the
            // check on the next line covers both cases. The block lets go of the file before it is
            // read again below.
            HeldFile held(file == QLatin1String("held") ? path : QString());
            QCOMPARE(held.Held(), file == QLatin1String("held"));
            if (file == QLatin1String("read-only"))
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
            if (save) {
                FileAnswerer answers(path);
                box->setFocus();
                QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
                messages = answers.Messages;
            } else {
                FileAnswerer answers{QString()};
                QVERIFY(DropUrls(Control(window, "TabSheet2"), {QUrl::fromLocalFile(path)}));
                QTRY_VERIFY(!answers.Messages.isEmpty());
                messages = answers.Messages;
            }
        }
        // After the question whether to replace an existing file, the reason it was not.
        const QString named = save ? QDir::toNativeSeparators(path) : path;
        QVERIFY(!messages.isEmpty());
        QVERIFY2(messages.last().startsWith(message.arg(named)), qPrintable(messages.join(u'\n')));
        QCOMPARE(GridRows(grid), rows);
        QCOMPARE(box->Text(), results);
        if (file != QLatin1String("missing drive")) {
            QCOMPARE(ReadFile(path), old);
            // Makes the file writable again so that the temporary folder can remove it; Windows
            // refuses to delete read-only files.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            file == QLatin1String("missing drive") ? QStringList() : QStringList{"points.txt"});
    }
#endif

    // A new grid from a drop or a paste empties the result box, so the old results are never
    // saved against it; the load button keeps the list, and "Save results…" then asks first.
    void newGridAndOldResults_data() {
        // The drop and paste rows expect an empty box and a save without a question. The button
        // row expects the old list, a question, and no file once it is answered with No.
        QTest::addColumn<QString>("load");  // "drop", "paste" or "button"
        QTest::addColumn<bool>("kept");
        QTest::newRow("dropped file") << "drop" << false;
        QTest::newRow("pasted rows") << "paste" << false;
        QTest::newRow("load button") << "button" << true;
    }
    void newGridAndOldResults() {
        QFETCH(QString, load);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString points = WriteFile(dir, "points.txt", "120,22\r\n");
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(6);
        auto* grid = Control<QTableView>(window, "StringGrid1");
        auto* box = Control<kestrome::ResultBox>(window, "Memo2");
        QApplication::clipboard()->setText(QStringLiteral("121 23\n"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        Click(window, "Button5");
        // These results belong to the row 121 23. The new grid holds 120 22, so a list that stays
        // is certain to be out of date.
        const QString results = box->Text();
        QCOMPARE(results, QStringLiteral("249171.11 2544488.53\n"));

        if (load == "drop") {
            QVERIFY(DropUrls(Control(window, "TabSheet2"), {QUrl::fromLocalFile(points)}));
        } else if (load == "paste") {
            QApplication::clipboard()->setText(QStringLiteral("120 22\n"));
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        } else {
            FileAnswerer choose(points);
            Click(window, "Button6");
        }
        QTRY_COMPARE(GridRows(grid), QStringList{"1|120|22"});
        QCOMPARE(box->Text(), kept ? results : QString());

        // Saving: a kept list is the old grid's, and the question says so; "No" saves nothing.
        const QString file = dir.filePath("results.txt");
        QStringList questions;
        // A box with a No button is a question and gets No; a plain message is closed with OK. In
        // both cases the text is recorded first, so an unexpected message fails the comparison
        // below instead of blocking the run.
        DialogAnswerer answer([&](QWidget* modal) {
            if (auto* question = qobject_cast<QMessageBox*>(modal)) {
                questions << question->text();
                if (QAbstractButton* no = question->button(QMessageBox::No))
                    no->click();
                else
                    question->done(QMessageBox::Ok);
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        QVERIFY(ChooseFromContextMenu(box->viewport(), QStringLiteral("儲存結果…")));
        QCOMPARE(questions, kept ? QStringList{QStringLiteral(
                                       "這些結果是在表格重新載入之前算出的，不是表格中現有各列的"
                                       "結果。\n\n仍要儲存這份清單嗎？")}
                                 : QStringList());
        // Saving after a drop or a paste goes through although the box is empty: no question is
        // asked and the file is made. After the load button, No has stopped it.
        QCOMPARE(QFile::exists(file), !kept);
    }

    // A compute stopped by a failing row leaves a list shorter than the grid: "Save results…"
    // says where it stops and saves it only when told to.
    void saveAsksWhenTheListStopsShort_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QByteArray>("saved");
        // Row 2 of 4 fails, so the list ends after one line and the question speaks of rows 2 to
        // 4. When the last row fails, as in the next case, it names that single row instead of a
        // range.
        QTest::newRow("failing row in the middle, saved")
            << "121 23\nabc 23\n122 24\n121 22\n"
            << true << QStringLiteral("結果清單停在第 2 列，該列計算失敗；第 2 至 4 列沒有結果。")
            << QByteArray("249171.11 2544488.53\r\n");
        QTest::newRow("failing last row, not saved")
            << "121 23\n122 24\n121 x\n"
            << false << QStringLiteral("結果清單停在第 3 列，該列計算失敗；第 3 列沒有結果。")
            << QByteArray("(no file)");
        QTest::newRow("failing first row, saved")
            << "abc 23\n121 23\n"
            << true << QStringLiteral("結果清單停在第 1 列，該列計算失敗；第 1 至 2 列沒有結果。")
            << QByteArray("");
    }
    void saveAsksWhenTheListStopsShort() {
        QFETCH(QString, rows);
        QFETCH(bool, save);
        QFETCH(QString, question);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(6);
        auto* grid = Control<QTableView>(window, "StringGrid1");
        QApplication::clipboard()->setText(rows);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        {
            // Takes the error box of the failing row and is gone before the save dialogs start, so
            // the two answerers never compete for one dialog.
            FileAnswerer report{QString()};
            Click(window, "Button5");
            QCOMPARE(report.Messages.size(), 1);  // the failing row's error
        }
        // Not const: the answerer below holds it by reference and types whatever it holds at that
        // time, which lets the second save go to another name.
        QString file = dir.filePath("results.txt");
        QStringList questions;
        int fileDialogs = 0;
        DialogAnswerer answer([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions << box->text();
                if (QAbstractButton* button =
                        box->button(save ? QMessageBox::Yes : QMessageBox::No))
                    button->click();
                else
                    box->done(QMessageBox::Ok);
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                ++fileDialogs;
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        auto* box = Control<kestrome::ResultBox>(window, "Memo2");
        QVERIFY(ChooseFromContextMenu(box->viewport(), QStringLiteral("儲存結果…")));
        QCOMPARE(questions, QStringList{question + QStringLiteral("\n\n仍要儲存這份清單嗎？")});
        // With No, the file dialog must not even open.
        QCOMPARE(fileDialogs, save ? 1 : 0);
        QCOMPARE(ReadFile(file), saved);

        // A compute that runs to the end saves without a question.
        QApplication::setActiveWindow(&window);  // back from the dialogs, for the keys
        QApplication::clipboard()->setText(QStringLiteral("121 23\n"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        Click(window, "Button5");
        // The same answerer is still at work, so the earlier question has to be removed before
        // checking that the complete list raises none.
        questions.clear();
        file = dir.filePath("whole.txt");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(questions, QStringList());
        QCOMPARE(ReadFile(file), QByteArray("249171.11 2544488.53\r\n"));
    }

    void copyAllPutsTheWholeListOnTheClipboard() {
        TForm1& window = ShownWindow();
        Pages()->setCurrentIndex(10);
        QApplication::clipboard()->setText(QStringLiteral("250000,2544283.99\n"));
        auto* grid = Control<QTableView>(window, "StringGrid4");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        Click(window, "Button12");
        auto* box = Control<kestrome::ResultBox>(window, "Memo5");
        // Without results the comparison at the end could pass on two empty texts. For the same
        // reason the clipboard, which still holds the pasted input, is cleared before copying.
        QVERIFY(!box->IsEmpty());
        QApplication::clipboard()->clear();
        QVERIFY(ChooseFromContextMenu(box->viewport(), QStringLiteral("全部複製")));
        QCOMPARE(QApplication::clipboard()->text(), box->Text());
    }
};

// Creates the QApplication before the test object, so initTestCase can set names on it. The class
// with Q_OBJECT is defined in a source file, so its generated moc code has to be included after
// it.
QTEST_MAIN(DesktopHabitsTest)
#include "desktop_habits_test.moc"
