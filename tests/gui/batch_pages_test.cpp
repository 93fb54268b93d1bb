// The six batch pages, driven as a user drives them: the load button opens OpenDialog1, a file
// is chosen (or the dialog cancelled), "計算" fills the result box, errors come up in the
// message box. Modal windows are answered from a timer.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/Unit1.h"
#include "app/result_box.h"
#include "geodesy/ellipsoid.h"
#include "gui_test_support.h"

namespace {

// How long kestrome-convert may take to convert a fixture. Under Wine each program starts
// through the Wine server and loads its DLLs through Wine's loader, and on a busy two-core
// machine that has taken more than 30 s; three minutes still ends well within Qt Test's
// five-minute limit for one case.
#ifdef Q_OS_WIN
constexpr int kConverterWait = 180000;
#else
// Milliseconds, as QProcess::waitForFinished() takes them. sameAsCommandLine() is the user; a run
// that takes longer makes its QVERIFY fail instead of hanging the suite.
constexpr int kConverterWait = 30000;
#endif

// The controls of one page, by objectName, and the page's datums as kestrome-convert names them.
struct PageNames {
    // What Page() searches by. The "page" column of the data tables holds the same text, so a key
    // changed here has to change in those rows too.
    const char* Key;
    const char* Sheet;
    const char* LoadGroup;
    const char* LoadButton;
    const char* Grid;
    // Null where the page takes longitude and latitude and leaves nothing to choose: the two pages
    // that start from WGS84. controls() also derives the expected layout from whether both this
    // and OutputGroup are set.
    const char* InputGroup;   // nullptr: none
    const char* OutputGroup;  // nullptr: none
    const char* ComputeButton;
    const char* ResultGroup;
    const char* Memo;
    // From and To become the first two arguments of kestrome-convert in sameAsCommandLine(), so
    // they have to be spelled as that program expects them.
    const char* From;
    const char* To;
};

// One row per page, in the field order of PageNames. load() tells the page under test from the
// other five by comparing addresses of these rows, so there must be a single table and no copies
// of its rows.
const PageNames kPages[] = {
    {"WGS84>GRS67", "TabSheet2", "GroupBox3", "Button6", "StringGrid1", nullptr, "RadioGroup3",
     "Button5", "GroupBox4", "Memo2", "wgs84", "grs67"},
    {"WGS84>TWD97", "TabSheet11", "GroupBox9", "Button15", "StringGrid5", nullptr, "RadioGroup10",
     "Button16", "GroupBox10", "Memo6", "wgs84", "twd97"},
    {"GRS67>WGS84", "TabSheet4", "GroupBox1", "Button4", "StringGrid2", "RadioGroup1", nullptr,
     "Button3", "GroupBox2", "Memo1", "grs67", "wgs84"},
    {"GRS67>TWD97", "TabSheet6", "GroupBox5", "Button10", "StringGrid3", "RadioGroup4",
     "RadioGroup6", "Button8", "GroupBox6", "Memo4", "grs67", "twd97"},
    {"TWD97>GRS67", "TabSheet8", "GroupBox7", "Button13", "StringGrid4", "RadioGroup8",
     "RadioGroup9", "Button12", "GroupBox8", "Memo5", "twd97", "grs67"},
    {"TWD97>WGS84", "TabSheet13", "GroupBox11", "Button18", "StringGrid6", "RadioGroup12", nullptr,
     "Button17", "GroupBox12", "Memo7", "twd97", "wgs84"},
};

// Returns a reference into kPages, not a copy, because load() compares its address with the rows
// of the table. An unknown key aborts the whole test program through qFatal(), which is why
// nothing is returned after the loop.
const PageNames& Page(const QString& key) {
    for (const PageNames& page : kPages)
        if (key == QLatin1String(page.Key)) return page;
    qFatal("no batch page %s", qPrintable(key));
}

// The path is made absolute also because openDialog() compares it as text with the file the dialog
// reports as selected.
QString Fixture(const char* name) {
    // With its drive on Windows, where a path from the root alone is not absolute: the open
    // dialog would look for it below its own folder.
    return QFileInfo(QStringLiteral(KESTROME_TEST_DATA "/batch/") + QLatin1String(name))
        .absoluteFilePath();
}

// Answers the modal windows a click opens, from a timer running inside their event loops: the
// open dialog gets a file name (or is cancelled), a message box is read and closed with OK.
class ModalAnswerer : public QObject {
  public:
    // Has to exist before the click it answers: click() does not return while a modal window is
    // open, so nothing after it could close the window. The timer looks for a window every 5 ms
    // and stops when the object goes out of scope.
    explicit ModalAnswerer(QString fileToChoose) : fileToChoose_(std::move(fileToChoose)) {
        connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Answer);
        timer_.start(5);
    }

    // Counts the file dialogs answered; message boxes are not included. Load() expects exactly one
    // per click.
    int DialogsShown = 0;
    QString DialogStartFile;  // the file the dialog showed selected when it opened
    // Texts of the message boxes in the order they came up. An empty list means that none was
    // shown, and the tests compare against that too.
    QStringList Messages;

  private:
    void Answer() {
        // Null while no modal window is open. qobject_cast then gives null for both types and the
        // tick does nothing, so ticks before, between and after the windows are harmless. The
        // visibility checks leave a window alone until it is on screen.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible()) {
            ++DialogsShown;
            // Read before a name is typed, so it is the file the dialog offered by itself and not
            // the one chosen below. value(0) gives an empty string when nothing is selected.
            DialogStartFile = dialog->selectedFiles().value(0);
            if (fileToChoose_.isEmpty()) {
                dialog->reject();
            } else {
                // Typed into the file name box, then "Open".
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                // Without the box the dialog could not be answered and the click would never
                // return, so the run is ended at once.
                if (!name) qFatal("the open dialog has no file name box");
                name->setText(fileToChoose_);
                // accept() is protected in QFileDialog but public in QDialog, hence the cast. The
                // function is virtual, so QFileDialog's own handling of the typed name still runs.
                static_cast<QDialog*>(dialog)->accept();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
            // The text is taken before done() ends the box's event loop and lets the click carry
            // on.
            Messages << box->text();
            box->done(QMessageBox::Ok);
        }
    }

    // Empty: the dialog is cancelled.
    QString fileToChoose_;
    QTimer timer_;
};

}  // namespace

// Qt Test runs the private slots as test functions, except that a slot ending in _data fills the
// table for its namesake, and init() and cleanup() run around each row. Every row therefore has a
// window of its own. The tests press buttons through Load() and Compute(), which return the
// messages shown, then read the grid with GridRows() and the result box through Find().
class BatchPagesTest : public QObject {
    Q_OBJECT

  private:
    // Built by init() and destroyed by cleanup(). Pointers obtained from Find() belong to this
    // window and must not be kept from one row to the next.
    std::unique_ptr<TForm1> window_;

    // Looks through all descendants of the window for a control of type T with that objectName. A
    // wrong name or a wrong type ends the run through qFatal(), so callers use the result without
    // a null check.
    template <class T>
    T* Find(const char* name) {
        T* control = window_->findChild<T*>(QLatin1String(name));
        if (!control) qFatal("no control %s", name);
        return control;
    }

    // Clicks the page's load button and answers the dialog with `file` (empty: cancel).
    // Returns the messages shown.
    QStringList Load(const PageNames& page, const QString& file,
                     QString* dialogStartFile = nullptr) {
        // Declared before the click so that its timer is already running when the dialog opens.
        // The same object also closes an error box that follows the dialog, for example after a
        // file that cannot be opened.
        ModalAnswerer answerer(file);
        Find<QPushButton>(page.LoadButton)->click();
        // A warning and not a failure: QVERIFY returns without a value and cannot be used in a
        // function that returns a list. The callers' own comparisons decide the result.
        if (answerer.DialogsShown != 1)
            qWarning("the open dialog was shown %d times", answerer.DialogsShown);
        // Lets openDialog() check which file was offered; the other callers leave the pointer
        // null.
        if (dialogStartFile) *dialogStartFile = answerer.DialogStartFile;
        return answerer.Messages;
    }

    QStringList Compute(const PageNames& page) {
        // The braces matter: with parentheses the line would declare a function taking a function,
        // not an object. The empty name means that a file dialog, should one open here, is
        // cancelled and does not block the test.
        ModalAnswerer answerer{QString()};
        Find<QPushButton>(page.ComputeButton)->click();
        return answerer.Messages;
    }

    // Picks a radio button by its position among the group's direct children: in these pages 0 is
    // TM2 and 1 is longitude and latitude. Clicking, unlike setChecked(), also sends the signals a
    // user's click would send.
    static void Choose(QGroupBox* group, int item) {
        const auto items = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        QVERIFY(item < items.size());
        items[item]->click();
    }

    // The grid's rows as "number|first|second", the header texts checked blank.
    QStringList GridRows(const PageNames& page) {
        const QAbstractItemModel* model = Find<QTableView>(page.Grid)->model();
        QStringList rows;
        // A header text that is not blank adds an extra row in front of the real ones. The
        // caller's comparison with the expected rows then fails and shows why, without a separate
        // check in every test.
        for (int c = 0; c < model->columnCount(); ++c)
            if (!model->headerData(c, Qt::Horizontal).toString().isEmpty())
                rows << QStringLiteral("header not blank");
        // An empty data row reads "||": number, first and second value all blank. This is how a
        // fresh page differs from a page with an empty file loaded, which has no rows at all.
        return rows + kestrome_test::ModelRows(*model);
    }

  private slots:
    // Puts back the process-wide default locale and the shared conversion parameters before the
    // window is built, so that the new form starts from the defaults whatever an earlier row set.
    void init() {
        QLocale::setDefault(QLocale::c());
        kestrome::ConversionParameters = {};
        window_ = std::make_unique<TForm1>();
    }

    // Qt Test calls this after a failed row too, so a German locale from compute() or a changed
    // meridian from sameAsCommandLine() does not reach the next row. The window goes first, while
    // the settings it ran with are still in place.
    void cleanup() {
        window_.reset();
        QLocale::setDefault(QLocale::c());
        kestrome::ConversionParameters = {};
    }

    // Every control of a page: name, caption, place, default state.
    void controls_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("loadCaption");
        // An empty caption with an empty item list stands for a group the page does not have.
        // controls() decides by the null names in kPages whether to look at these columns.
        QTest::addColumn<QString>("inputCaption");
        QTest::addColumn<QStringList>("inputItems");
        QTest::addColumn<QString>("outputCaption");
        QTest::addColumn<QStringList>("outputItems");
        // The same two items serve as input choices on one page and as output choices on another,
        // TM2 first and longitude and latitude second. The input and output indices in the later
        // tables follow this order.
        const QStringList grs67{"１．ＧＲＳ６７　ＴＭ２", "２．ＧＲＳ６７　經緯度"};
        const QStringList twd97{"１．ＴＷＤ９７　ＴＭ２", "２．ＴＷＤ９７　經緯度"};
        QTest::newRow("WGS84>GRS67") << "WGS84>GRS67"
                                     << "Step2  ＷＧＳ８４經緯度　資料載入" << QString()
                                     << QStringList() << "Step1 選擇輸出內容" << grs67;
        QTest::newRow("WGS84>TWD97") << "WGS84>TWD97"
                                     << "Step2  ＷＧＳ８４經緯度　資料載入" << QString()
                                     << QStringList() << "Step1 選擇輸出內容" << twd97;
        QTest::newRow("GRS67>WGS84")
            << "GRS67>WGS84"
            << "Step2  GRS67　資料載入"
            << "Step1 設定讀入檔內容" << grs67 << QString() << QStringList();
        // With a choice on both sides, loading the file becomes Step3; on the pages with one
        // choice it is Step2.
        QTest::newRow("GRS67>TWD97")
            << "GRS67>TWD97"
            << "Step3  GRS67 經緯度　資料載入"
            << "Step1 設定讀入檔內容" << grs67 << "Step2 設定輸出內容" << twd97;
        QTest::newRow("TWD97>GRS67")
            << "TWD97>GRS67"
            << "Step3  TWD97 TM2 / 經緯度　資料載入"
            << "Step1 設定讀入檔內容" << twd97 << "Step2 設定輸出內容" << grs67;
        QTest::newRow("TWD97>WGS84")
            << "TWD97>WGS84"
            << "Step2  TWD97 　資料載入"
            << "Step1 設定讀入檔內容" << twd97 << QString() << QStringList();
    }

    void controls() {
        QFETCH(QString, page);
        QFETCH(QString, loadCaption);
        QFETCH(QString, inputCaption);
        QFETCH(QStringList, inputItems);
        QFETCH(QString, outputCaption);
        QFETCH(QStringList, outputItems);
        const PageNames& names = Page(page);
        // Selects between two layouts. With two choices, groups 57 high stand at y = 8 and y = 72,
        // and the load group begins at 136; with one, a group 97 high stands at y = 8 and the load
        // group begins at 112. The gap below a choice group is 7 in both: 8 + 57 + 7 = 72, 72 + 57
        // + 7 = 136 and 8 + 97 + 7 = 112.
        const bool twoChoices = names.InputGroup && names.OutputGroup;
        QWidget* sheet = Find<QWidget>(names.Sheet);

        auto* loadGroup = Find<QGroupBox>(names.LoadGroup);
        QCOMPARE(loadGroup->parentWidget(), sheet);
        QCOMPARE(loadGroup->title(), loadCaption);
        // The bottom edge has to agree with the result group's: 136 + 225 = 56 + 305 = 361 with
        // two choices, and 112 + 209 = 52 + 269 = 321 with one. Changing one of these heights
        // means changing its partner.
        QCOMPARE(loadGroup->geometry(),
                 twoChoices ? QRect(8, 136, 273, 225) : QRect(8, 112, 273, 209));
        auto* loadButton = Find<QPushButton>(names.LoadButton);
        QCOMPARE(loadButton->parentWidget(), loadGroup);
        QCOMPARE(loadButton->text(), QStringLiteral("檔案載入"));
        QCOMPARE(loadButton->geometry(), QRect(11, 16, 249, 25));

        auto* grid = Find<QTableView>(names.Grid);
        QCOMPARE(grid->parentWidget(), loadGroup);
        // Geometry is relative to the parent, here the load group. The grid ends 8 above the
        // group's lower edge in both layouts: 48 + 169 = 217 of 225, and 48 + 153 = 201 of 209.
        QCOMPARE(grid->geometry(), QRect(11, 48, 249, twoChoices ? 169 : 153));
        // Editing is ruled out twice: the view starts no editor on a key or a click, and the model
        // below does not mark the cell as editable.
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Fixed: the user cannot drag the row to another height.
        QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        const QAbstractItemModel* model = grid->model();
        QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
        QCOMPARE(GridRows(names), (QStringList{"||", "||"}));  // two empty data rows

        // Shared by the input and the output group. QCOMPARE and QVERIFY inside a lambda return
        // from the lambda alone, so after a failure here the rest of controls() still runs, while
        // the row is already marked as failed.
        auto checkGroup = [&](const char* name, const QString& caption, const QStringList& items,
                              const QRect& place) {
            auto* group = Find<QGroupBox>(name);
            QCOMPARE(group->parentWidget(), sheet);
            QCOMPARE(group->title(), caption);
            QCOMPARE(group->geometry(), place);
            const auto buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
            // Has to come before the loop, which uses the button's index for items as well.
            QCOMPARE(buttons.size(), items.size());
            // init() does not show the window, and a layout may otherwise wait for an event before
            // it places its buttons. Activating it now gives them the positions that the y
            // comparison below needs.
            if (group->layout()) group->layout()->activate();
            for (int i = 0; i < buttons.size(); ++i) {
                QCOMPARE(buttons[i]->text(), items[i]);
                // The first item is the default, so a page used without a choice works in TM2.
                QCOMPARE(buttons[i]->isChecked(), i == 0);
                // Ties the order of the child list, which Choose() counts by, to the order seen on
                // screen from top to bottom.
                if (i > 0) QVERIFY(buttons[i]->y() > buttons[i - 1]->y());
            }
        };
        if (names.InputGroup)
            checkGroup(names.InputGroup, inputCaption, inputItems,
                       QRect(8, 8, 273, twoChoices ? 57 : 97));
        if (names.OutputGroup)
            checkGroup(names.OutputGroup, outputCaption, outputItems,
                       twoChoices ? QRect(8, 72, 273, 57) : QRect(8, 8, 273, 97));

        auto* compute = Find<QPushButton>(names.ComputeButton);
        QCOMPARE(compute->parentWidget(), sheet);
        QCOMPARE(compute->text(), QStringLiteral("計算"));
        QCOMPARE(compute->geometry(), QRect(296, 16, 281, 25));
        auto* resultGroup = Find<QGroupBox>(names.ResultGroup);
        QCOMPARE(resultGroup->parentWidget(), sheet);
        QCOMPARE(resultGroup->title(), QStringLiteral("Result結果"));
        QCOMPARE(resultGroup->geometry(),
                 twoChoices ? QRect(296, 56, 281, 305) : QRect(296, 52, 281, 269));
        auto* memo = Find<kestrome::ResultBox>(names.Memo);
        QCOMPARE(memo->parentWidget(), resultGroup);
        QCOMPARE(memo->geometry(), QRect(16, 16, 249, twoChoices ? 281 : 241));
        QVERIFY(memo->Text().isEmpty());
    }

    // What a file puts into the grid: one row per line, values as split, header blank.
    void load_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("rows");
        // Shared by files that differ in separators, quotes and line ends: all must give exactly
        // these rows.
        const QStringList twoPoints{"1|121|23", "2|122|24"};
        QTest::newRow("commas, CR LF") << "WGS84>GRS67"
                                       << "commas_crlf.txt" << twoPoints;
        QTest::newRow("blanks, tab, ' , ', no final line end")
            << "WGS84>TWD97"
            << "blanks_no_final_end.txt" << twoPoints;
        QTest::newRow("CR line ends") << "GRS67>WGS84"
                                      << "cr_only.txt" << twoPoints;
        QTest::newRow("quoted values") << "GRS67>TWD97"
                                       << "quoted.txt" << twoPoints;
        // Row numbers follow the lines of the file. The blank second line keeps number 2 with
        // empty cells, so the point after it is 3 and an error can be traced to its line.
        QTest::newRow("blank line keeps its row")
            << "TWD97>GRS67"
            << "blank_line.txt" << QStringList{"1|121|23", "2||", "3|121|23"};
        QTest::newRow("short line keeps its row")
            << "TWD97>WGS84"
            << "short_line.txt" << QStringList{"1|121|", "2|121|23"};
        QTest::newRow("third value ignored")
            << "WGS84>GRS67"
            << "three_values.txt" << QStringList{"1|121|23", "2|122|24"};
        QTest::newRow("empty item between commas")
            << "GRS67>WGS84"
            << "empty_value.txt" << QStringList{"1|121|", "2|121|23"};
        // Inside quotes a comma is part of the value, so 121,0 stays in one cell. The cell keeps
        // the text as it stands; whether the comma is a decimal sign depends on the locale when
        // the page computes.
        QTest::newRow("quoted decimal commas")
            << "GRS67>TWD97"
            << "decimal_comma.txt" << QStringList{"1|121,0|23,0", "2|121|23"};
        // Loading does not check that a value is a number. The same file loads here without a
        // message and stops at its third row in compute().
        QTest::newRow("text that is not a number")
            << "TWD97>GRS67"
            << "abc_row3.txt" << QStringList{"1|121|23", "2|121|23", "3|abc|24", "4|121|23"};
        // No rows at all, not the two blank ones of a fresh page. compute() shows the consequence:
        // no result lines here, two empty ones there.
        QTest::newRow("empty file") << "TWD97>WGS84"
                                    << "empty.txt" << QStringList();
    }

    void load() {
        QFETCH(QString, page);
        QFETCH(QString, file);
        QFETCH(QStringList, rows);
        const PageNames& names = Page(page);
        // The empty list also asserts that loading brought up no message box.
        QCOMPARE(Load(names, Fixture(file.toLatin1().constData())), QStringList());
        QCOMPARE(GridRows(names), rows);
        // The other pages' grids are untouched.
        for (const PageNames& other : kPages)
            if (&other != &names) QCOMPARE(GridRows(other), (QStringList{"||", "||"}));
    }

    // A NUL ends the text; text after it is reported after the load, with the grid as loaded.
    // A file starting with a UTF-16 byte order mark is read as UTF-16.
    void loadNulAndUtf16_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");  // empty: none
        const QStringList onePoint{"1|121|23"};
        const QStringList twoPoints{"1|121|23", "2|122|24"};
        // %1 is the number of the line that holds the first NUL, counted from 1.
        const QString unread = QStringLiteral("第 %1 行：NUL 位元組之後的文字未讀取.");
        // The size is passed explicitly because QByteArray would otherwise end the text at the
        // first NUL, the very byte under test. It has to match the literal: "121,23" and its line
        // feed are 7 bytes, the NUL 1, "junk" and its line feed 5, together 13.
        auto bytes = [](const char* text, int size) { return QByteArray(text, size); };
        QTest::newRow("text after the NUL")
            << bytes("121,23\n\0junk\n", 13) << onePoint << unread.arg(2);
        QTest::newRow("NUL inside a line")
            << bytes("121,23\0 5\n122,24\n", 17) << onePoint << unread.arg(1);
        // Line ends and further NULs after the first NUL hold no text, so nothing is lost and no
        // message is due.
        QTest::newRow("only line ends after the NUL")
            << bytes("121,23\n\0\r\n\0", 11) << onePoint << QString();
        const QString text = QStringLiteral("121,23\r\n122,24\r\n");
        // The two byte order marks, FF FE for little endian and FE FF for big endian. The loop
        // adds each character as two bytes; the text is plain ASCII, so the high byte is zero and
        // only the order of the two differs.
        QByteArray little("\xFF\xFE"), big("\xFE\xFF");
        for (QChar c : text) {
            little += char(c.unicode()) + QByteArray(1, '\0');
            big += QByteArray(1, '\0') + char(c.unicode());
        }
        QTest::newRow("UTF-16 little endian") << little << twoPoints << QString();
        QTest::newRow("UTF-16 big endian") << big << twoPoints << QString();
        QTest::newRow("UTF-16 with a NUL character")
            << little.left(2 + 2 * 8) + QByteArray(2, '\0') + little.mid(2 + 2 * 8) << onePoint
            << unread.arg(2);
    }

    void loadNulAndUtf16() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        const PageNames& names = Page(QStringLiteral("GRS67>TWD97"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("points.txt")));
        // Opened without the Text flag, so the line feeds are written unchanged on Windows too and
        // the byte sequences stay as the table gives them.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Flushes the bytes to disk; the page opens the file by its name while this object still
        // exists.
        file.close();
        QCOMPARE(Load(names, file.fileName()),
                 message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(GridRows(names), rows);
        // The rows loaded convert as those of a plain file.
        QCOMPARE(Compute(names), QStringList());
        // A row's result ends with a line feed, so the box counts one more, empty line after the
        // last: two rows give 3.
        QCOMPARE(Find<kestrome::ResultBox>(names.Memo)->LineCount(),
                 static_cast<std::size_t>(rows.size() + 1));
    }

    // The result list of a file on a page with its choices; errors keep the earlier lines.
    void compute_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("file");  // empty: a fresh page, nothing loaded
        // Indices for Choose(): 0 is TM2, 1 longitude and latitude. The value is ignored on a page
        // that has no such group.
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");  // empty: no error
        const QString c = QStringLiteral("C");
        // The GRS67 TM2 result for longitude 121 and latitude 23. The files that repeat this point
        // on several lines are checked with repeats of this text.
        const QString worked = QStringLiteral("249171.11 2544488.53\n");

        // The two blank rows a fresh grid holds are converted like blank lines of a file: an empty
        // line for each.
        QTest::newRow("fresh page: two empty lines") << "GRS67>TWD97"
                                                     << "" << 0 << 0 << c << "\n\n"
                                                     << "";
        QTest::newRow("empty file: no lines") << "WGS84>GRS67"
                                              << "empty.txt" << 0 << 0 << c << ""
                                              << "";
        QTest::newRow("WGS84>GRS67 TM2") << "WGS84>GRS67"
                                         << "worked_point.txt" << 0 << 0 << c << worked << "";
        QTest::newRow("WGS84>GRS67 lon/lat")
            << "WGS84>GRS67"
            << "worked_point.txt" << 0 << 1 << c << "120.991914 23.001775\n"
            << "";
        QTest::newRow("WGS84>TWD97 TM2")
            << "WGS84>TWD97"
            << "worked_point.txt" << 0 << 0 << c << "250000.01 2544283.14\n"
            << "";
        // Longitude and latitude are written with up to six decimals and TM2 values with up to
        // three, trailing zeros left out. A value that rounds to 121.000000 therefore appears as
        // 121.
        QTest::newRow("WGS84>TWD97 lon/lat: zeros dropped")
            << "WGS84>TWD97"
            << "worked_point.txt" << 0 << 1 << c << "121 23\n"
            << "";
        QTest::newRow("GRS67>WGS84 from TM2")
            << "GRS67>WGS84"
            << "tm2_sample.txt" << 0 << 0 << c << "120.999878 23.000008\n"
            << "";
        QTest::newRow("GRS67>TWD97 TM2 to TM2")
            << "GRS67>TWD97"
            << "tm2_sample.txt" << 0 << 0 << c << "249987.543 2544283.99\n"
            << "";
        // The same figures as GRS67>WGS84 gives for this file: as longitude and latitude, the two
        // targets agree to the six decimals shown.
        QTest::newRow("GRS67>TWD97 TM2 to lon/lat")
            << "GRS67>TWD97"
            << "tm2_sample.txt" << 0 << 1 << c << "120.999878 23.000008\n"
            << "";
        QTest::newRow("TWD97>GRS67 TM2 to TM2")
            << "TWD97>GRS67"
            << "tm2_sample.txt" << 0 << 0 << c << "248329.737 2544694.758\n"
            << "";
        QTest::newRow("TWD97>GRS67 TM2 to lon/lat")
            << "TWD97>GRS67"
            << "tm2_sample.txt" << 0 << 1 << c << "120.983706 23.003637\n"
            << "";
        QTest::newRow("TWD97>WGS84 from TM2")
            << "TWD97>WGS84"
            << "tm2_sample.txt" << 0 << 0 << c << "120.991792 23.001862\n"
            << "";
        QTest::newRow("blank line gives an empty line")
            << "WGS84>GRS67"
            << "blank_line.txt" << 0 << 0 << c << worked + "\n" + worked << "";
        QTest::newRow("short line gives an empty line")
            << "WGS84>GRS67"
            << "short_line.txt" << 0 << 0 << c << "\n" + worked << "";
        // The row is given up at its empty first value, before the second is read as a number.
        // That is why 'abc' causes no message here but does in the next case, where it is the
        // first value.
        QTest::newRow("empty first value, 'abc' second: empty line")
            << "WGS84>GRS67"
            << "empty_first.txt" << 0 << 0 << c << "\n" + worked << "";
        // The run stops at the bad row: the point in row 4 is not converted, although it is valid,
        // and the two lines already written stay.
        QTest::newRow("'abc' in row 3 keeps rows 1 and 2")
            << "WGS84>GRS67"
            << "abc_row3.txt" << 0 << 0 << c << worked + worked
            << "'abc' is not a valid floating point value.";
        QTest::newRow("floating-point fault keeps row 1")
            << "WGS84>GRS67"
            << "overflow.txt" << 0 << 1 << c << "120.991914 23.001775\n"
            << "Floating point overflow.";
        // Row 1 holds 121,0 and 23,0, row 2 holds 121 and 23. Both read as the same point under
        // the German locale, and the results carry a decimal comma as well.
        QTest::newRow("decimal comma: read and written")
            << "WGS84>GRS67"
            << "decimal_comma.txt" << 0 << 0 << "de_DE"
            << "249171,11 2544488,53\n249171,11 2544488,53\n"
            << "";
        // The first value already fails, so the box stays empty. The file is the one that converts
        // without an error under the C locale above.
        QTest::newRow("decimal comma: a decimal point is an error")
            << "GRS67>WGS84"
            << "tm2_sample.txt" << 0 << 0 << "de_DE"
            << ""
            << "'249158.6432479' is not a valid floating point value.";
    }

    void compute() {
        QFETCH(QString, page);
        QFETCH(QString, file);
        QFETCH(int, input);
        QFETCH(int, output);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const PageNames& names = Page(page);
        // Set after init() has built the window and before anything is loaded or computed, so the
        // page has to use the locale in force at that moment. cleanup() sets it back.
        QLocale::setDefault(QLocale(locale));
        if (!file.isEmpty())
            QCOMPARE(Load(names, Fixture(file.toLatin1().constData())), QStringList());
        // Taken after loading, so the comparison further down covers the choices as well as the
        // run itself.
        const QStringList gridBefore = GridRows(names);
        if (names.InputGroup) Choose(Find<QGroupBox>(names.InputGroup), input);
        if (names.OutputGroup) Choose(Find<QGroupBox>(names.OutputGroup), output);

        auto* memo = Find<kestrome::ResultBox>(names.Memo);
        memo->SetText(QStringLiteral("left from before\n"));  // every run clears the box
        // Kept, not compared at once: the text is checked first, so that a failing row shows what
        // reached the box before the error.
        const QStringList messages = Compute(names);
        QCOMPARE(memo->Text(), text);
        // A screen reader reads the same list, under the group's caption.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(memo);
        // Both pointers are tested before use; the second is null for a control that offers no
        // text to assistive software.
        QVERIFY(read && read->textInterface());
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Result結果"));
        QCOMPARE(read->textInterface()->text(0, read->textInterface()->characterCount()), text);
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(GridRows(names), gridBefore);  // computing never changes the grid

        // A second click replaces the list with the same one.
        Compute(names);
        // Holds for the error rows too: the second run stops at the same place and leaves the same
        // lines, with nothing appended.
        QCOMPARE(memo->Text(), text);
    }

    // The shared dialog: cancel changes nothing, the last chosen file is offered on every
    // page, an unreadable file is reported and changes nothing.
    void openDialog() {
        const PageNames& first = Page(QStringLiteral("WGS84>GRS67"));
        const PageNames& second = Page(QStringLiteral("GRS67>TWD97"));
        const QStringList fresh{"||", "||"};
        // A single dialog belongs to the window and serves all pages, which is why a file chosen
        // on one is offered on another.
        auto* dialog = Find<QFileDialog>("OpenDialog1");
        // ModalAnswerer depends on this: a native dialog would not have Qt's file name box to type
        // into, and the test could not answer it.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));

        QString startFile;
        QCOMPARE(Load(first, QString()), QStringList());  // cancel on a fresh page
        QCOMPARE(GridRows(first), fresh);

        const QString points = Fixture("commas_crlf.txt");
        QCOMPARE(Load(first, points), QStringList());
        QCOMPARE(GridRows(first), (QStringList{"1|121|23", "2|122|24"}));

        // Another page: the dialog opens on the file chosen last; cancelling keeps everything.
        QCOMPARE(Load(second, QString(), &startFile), QStringList());
        QCOMPARE(startFile, points);
        QCOMPARE(GridRows(second), fresh);
        QCOMPARE(GridRows(first), (QStringList{"1|121|23", "2|122|24"}));
        // Back on the first page after a cancel on the second: the cancel must not have cleared
        // the remembered file.
        QCOMPARE(Load(first, QString(), &startFile), QStringList());
        QCOMPARE(startFile, points);
        QCOMPARE(GridRows(first), (QStringList{"1|121|23", "2|122|24"}));

        // A file that cannot be opened: reported, the grid keeps its rows.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Only a path; no such file is created.
        const QString missing = dir.filePath(QStringLiteral("missing.txt"));
        QCOMPARE(Load(first, missing),
                 QStringList{QStringLiteral("Cannot open file %1.").arg(missing)});
        QCOMPARE(GridRows(first), (QStringList{"1|121|23", "2|122|24"}));
        QCOMPARE(Load(second, QString(), &startFile), QStringList());
        // The dialog remembers the choice itself, not the success of the load: the file that could
        // not be opened is offered next.
        QCOMPARE(startFile, missing);

        // Windows has no read permission that a file's owner can take away.
#ifndef _WIN32
        if (geteuid() != 0) {  // permissions do not stop the superuser
            const QString locked = dir.filePath(QStringLiteral("locked.txt"));
            QVERIFY(QFile::copy(points, locked));
            // Leaves the owner the right to write but not to read, so the file exists and opening
            // it for reading still fails. This covers a different cause from the missing file,
            // with the same message expected.
            QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
            QCOMPARE(Load(second, locked),
                     QStringList{QStringLiteral("Cannot open file %1.").arg(locked)});
            QCOMPARE(GridRows(second), fresh);
        }
#endif
    }

    // A page writes the same text as kestrome-convert for the same file and choices, also
    // after the parameter bar changed.
    void sameAsCommandLine_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("meridian");  // parameter bar text; empty: default
        // Goes through every combination a page offers: 2 for each page with one choice and 4 for
        // each with two, 16 rows in all, before the two with another meridian.
        for (const PageNames& page : kPages) {
            const bool fromWgs84 = !page.InputGroup;
            for (int input = 0; input < (fromWgs84 ? 1 : 2); ++input) {
                for (int output = 0; output < (page.OutputGroup ? 2 : 1); ++output) {
                    // The file has to suit the chosen input: longitude and latitude for the WGS84
                    // pages and for input 1, TM2 coordinates otherwise.
                    const char* file =
                        fromWgs84 || input == 1 ? "taiwan_lonlat.txt" : "taiwan_tm2.txt";
                    QTest::addRow("%s in %d out %d", page.Key, input, output)
                        << page.Key << file << input << output << QString();
                }
            }
        }
        // The two meridian rows test different sides: here 119 changes the TM2 output, in the next
        // row it changes how the TM2 input is read, the output being longitude and latitude.
        QTest::newRow("WGS84>GRS67 meridian 119") << "WGS84>GRS67"
                                                  << "taiwan_lonlat.txt" << 0 << 0 << "119";
        QTest::newRow("TWD97>GRS67 meridian 119") << "TWD97>GRS67"
                                                  << "taiwan_tm2.txt" << 0 << 1 << "119";
    }

    void sameAsCommandLine() {
        QFETCH(QString, page);
        QFETCH(QString, file);
        QFETCH(int, input);
        QFETCH(int, output);
        QFETCH(QString, meridian);
        // The program is a separate target, so a build without it reports these rows as skipped
        // and not as failed.
        if (!QFile::exists(QStringLiteral(KESTROME_CONVERT)))
            QSKIP("kestrome-convert is not built");
        const PageNames& names = Page(page);
        const QString path = Fixture(file.toLatin1().constData());

        QStringList arguments{QLatin1String(names.From), QLatin1String(names.To)};
        // Passed only where the page has the choice. The words must match the radio buttons'
        // order: index 0 is tm2, 1 is lonlat.
        if (names.InputGroup) arguments << QStringLiteral("--input") << (input ? "lonlat" : "tm2");
        if (names.OutputGroup && QLatin1String(names.To) != QLatin1String("wgs84"))
            arguments << QStringLiteral("--target") << (output ? "lonlat" : "tm2");
        if (!meridian.isEmpty()) arguments << QStringLiteral("--central-meridian") << meridian;
        arguments << path;
        QProcess cli;
        cli.start(QStringLiteral(KESTROME_CONVERT), arguments);
        // False when the program could not be started as well as when the time ran out, so no
        // separate check of the start is needed.
        QVERIFY(cli.waitForFinished(kConverterWait));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        const QString expected = QString::fromLatin1(cli.readAllStandardOutput());
        // Guards against a comparison of two empty texts, which would pass without testing
        // anything.
        QVERIFY(!expected.isEmpty());

        QCOMPARE(Load(names, path), QStringList());
        if (names.InputGroup) Choose(Find<QGroupBox>(names.InputGroup), input);
        if (names.OutputGroup) Choose(Find<QGroupBox>(names.OutputGroup), output);
        auto* memo = Find<kestrome::ResultBox>(names.Memo);
        QCOMPARE(Compute(names), QStringList());
        // The result with the parameter bar untouched. It is the final value for rows without a
        // meridian, and the text to differ from for the other two.
        const QString atDefault = memo->Text();
        if (meridian.isEmpty()) {
            QCOMPARE(atDefault, expected);
        } else {
            // The parameters are read at every run: the same grid gives the new results.
            Find<QLineEdit>("LabeledEdit1")->setText(meridian);
            QCOMPARE(Compute(names), QStringList());
            QCOMPARE(memo->Text(), expected);
            // Shows that the meridian matters for this file; otherwise the match with the program
            // could come from an edit that had no effect.
            QVERIFY(memo->Text() != atDefault);
        }
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots of the class.
// The include after it brings in moc's output for the class: Q_OBJECT stands in a .cpp file here,
// so that code has to be compiled as part of this one.
QTEST_MAIN(BatchPagesTest)
#include "batch_pages_test.moc"
