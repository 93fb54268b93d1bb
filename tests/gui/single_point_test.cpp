// The six single-point pages, driven as a user drives them: type, click, read the edits.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "gui_test_support.h"

using namespace kestrome_test;
using kestrome::ConversionParameters;

namespace {

// The controls of one page, by name.
struct Page {
    // Name of the push button that runs the page's conversion; the tests click it after setting
    // the inputs.
    QString button;
    QString radioGroup;  // empty on the pages from WGS84
    QStringList inputs;  // first, second, height
    // X, Y and Z in that order. The edits show these letters until the first conversion, so
    // Number() finds no number in them before that.
    QStringList cartesian;
    QStringList grid;  // easting, northing; empty on the pages to WGS84
    // Longitude first, latitude second; the tests index them as 0 and 1.
    QStringList geographic;
    QStringList heights;  // the "h" edits

    // Joins the lists in a fixed order, so two snapshots taken with Texts() can be compared entry
    // by entry. The height edits are included although a conversion leaves them alone, which lets
    // the same comparison catch a stray write to them. The inputs are left out.
    QStringList outputs() const { return cartesian + grid + geographic + heights; }
};

// Looks up a page by the object name of its tab sheet. Many tests pass the tag of the current data
// row, so those tags must be spelled exactly like the keys here. The map is built on the first
// call and then shared by all tests.
Page PageNamed(const QString& tabSheet) {
    static const QMap<QString, Page> pages = {
        {"TabSheet1",
         {"Button1",
          "",
          {"Edit1", "Edit2", "Edit3"},
          {"Edit4", "Edit5", "Edit6"},
          {"Edit7", "Edit8"},
          {"Edit10", "Edit11"},
          {"Edit9", "Edit12"}}},
        {"TabSheet10",
         {"Button14",
          "",
          {"Edit46", "Edit47", "Edit48"},
          {"Edit49", "Edit50", "Edit51"},
          {"Edit55", "Edit56"},
          {"Edit52", "Edit53"},
          {"Edit54", "Edit57"}}},
        {"TabSheet3",
         {"Button2",
          "RadioGroup2",
          {"Edit13", "Edit14", "Edit15"},
          {"Edit16", "Edit17", "Edit18"},
          {},
          {"Edit22", "Edit23"},
          {"Edit24"}}},
        {"TabSheet12",
         {"Button7",
          "RadioGroup11",
          {"Edit58", "Edit59", "Edit60"},
          {"Edit61", "Edit62", "Edit63"},
          {},
          {"Edit64", "Edit65"},
          {"Edit66"}}},
        {"TabSheet5",
         {"Button9",
          "RadioGroup5",
          {"Edit19", "Edit20", "Edit21"},
          {"Edit25", "Edit26", "Edit27"},
          {"Edit28", "Edit29"},
          {"Edit31", "Edit32"},
          {"Edit30", "Edit33"}}},
        {"TabSheet7",
         {"Button11",
          "RadioGroup7",
          {"Edit34", "Edit35", "Edit36"},
          {"Edit37", "Edit38", "Edit39"},
          {"Edit40", "Edit41"},
          {"Edit43", "Edit44"},
          {"Edit42", "Edit45"}}},
    };
    // An unknown name gives a Page with empty strings and lists, not an error, and does not add to
    // the map. Loops over such a page's edits would check nothing, so a new tab sheet needs its
    // entry above.
    return pages.value(tabSheet);
}

const QStringList kAllPages = {"TabSheet1",  "TabSheet10", "TabSheet3",
                               "TabSheet12", "TabSheet5",  "TabSheet7"};
// Exactly the pages whose radioGroup is set in PageNamed(); keep the two in step, because
// SelectFormat() needs a group to look in.
const QStringList kFormatPages = {"TabSheet3", "TabSheet12", "TabSheet5", "TabSheet7"};

// Keeps the order of the names. An empty list of names gives an empty list of texts, so pages
// without grid edits can go through the same comparisons as the others.
QStringList Texts(const QWidget& window, const QStringList& edits) {
    QStringList texts;
    for (const QString& name : edits) texts << Edit(window, name)->text();
    return texts;
}

// Replaces the texts in one step instead of key by key. The tests use it to put a marker such as
// "old" or "out" into output edits and see later whether a handler wrote over it.
void SetTexts(const QWidget& window, const QStringList& edits, const QString& text) {
    for (const QString& name : edits) Edit(window, name)->setText(text);
}

double Number(const QWidget& window, const QString& edit) {
    bool ok = false;
    const double value = Edit(window, edit)->text().toDouble(&ok);
    if (!ok)
        qWarning("%s shows no number: %s", qPrintable(edit),
                 qPrintable(Edit(window, edit)->text()));
    return ok ? value : std::nan("");
}

// Picks the button by its position among the group's children: item 0 is TM2, item 1 is longitude
// and latitude. It clicks rather than calling setChecked, so the choice arrives as a user's would.
// The page then overwrites its first two inputs with a sample pair, so type into them after this
// call, not before. A failed QVERIFY leaves only this helper; the calling test runs on, though it
// is marked as failed.
void SelectFormat(const QWidget& window, const QString& radioGroup, int item) {
    auto* button = Control<QGroupBox>(window, radioGroup)->findChildren<QRadioButton*>()[item];
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
}

}  // namespace

// Each test builds its own TForm1, so edits start with their default texts, but the conversion
// parameters and the default locale are global and outlive the window. Where a MessageBoxAnswerer
// is used, it must exist before the action that may open a box; its texts then list the messages
// that appeared, and an empty list means there were none.
class SinglePointTest : public QObject {
    Q_OBJECT

  private slots:
    // The expected texts use a decimal point, so the C locale is set before the first window
    // exists, whatever the machine's own settings are.
    void initTestCase() {
        QApplication::setApplicationName(QStringLiteral("kestrome"));
        QLocale::setDefault(QLocale::c());
    }
    // Qt Test calls this before each data row, not just once per function, so a row that changes
    // dX or the central meridian cannot affect the next one.
    void init() { ResetParameters(); }
    // Runs after a failed row too. That matters for the locale: a test that switches it to German
    // and stops at a failed check would otherwise leave decimal commas to the tests after it.
    void cleanup() {
        ResetParameters();
        QLocale::setDefault(QLocale::c());
    }

    void pageOpensWithDefaultTexts_data() {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("grid");
        QTest::newRow("TabSheet1") << QStringList{"121", "23", "0"} << QStringList{"E", "N"};
        QTest::newRow("TabSheet10") << QStringList{"121", "23", "0"} << QStringList{"", ""};
        // Two empty strings mean that the grid edits exist and are blank; an empty list means that
        // the page has no grid edits at all.
        for (const QString& page : kFormatPages)
            QTest::newRow(qPrintable(page))
                << QStringList{"249158.6432479", "2544489.3730125", "0"}
                << (PageNamed(page).grid.isEmpty() ? QStringList{} : QStringList{"", ""});
    }
    void pageOpensWithDefaultTexts() {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, grid);
        const Page page = PageNamed(QTest::currentDataTag());
        TForm1 window;
        QWidget* sheet = Control(window, QTest::currentDataTag());
        QCOMPARE(Texts(window, page.inputs), inputs);
        QCOMPARE(Texts(window, page.cartesian), (QStringList{"X", "Y", "Z"}));
        QCOMPARE(Texts(window, page.grid), grid);
        QCOMPARE(Texts(window, page.geographic), (QStringList{"", ""}));
        // Builds as many "h" texts as the page has height edits: two on the pages with grid
        // outputs, one on the others.
        QCOMPARE(Texts(window, page.heights), QStringList(page.heights.size(), "h"));
        // Checks the direct parent, so an edit that ended up on another tab or inside a group box
        // fails here even though it can still be found by name.
        for (const QString& name : page.inputs + page.outputs()) {
            QCOMPARE(Edit(window, name)->parentWidget(), sheet);
            QCOMPARE(Edit(window, name)->size(), QSize(121, 24));
        }
        auto* button = Control<QPushButton>(window, page.button);
        QCOMPARE(button->parentWidget(), sheet);
        QCOMPARE(button->text(), QStringLiteral("Convert"));
        if (!page.radioGroup.isEmpty()) {
            auto* group = Control<QGroupBox>(window, page.radioGroup);
            QCOMPARE(group->parentWidget(), sheet);
            QCOMPARE(group->title(), QStringLiteral("輸入資料格式"));
            QCOMPARE(group->geometry(), QRect(120, 16, 393, 65));
            const auto items = group->findChildren<QRadioButton*>();
            QCOMPARE(items.size(), 2);
            QCOMPARE(items[0]->text(), QStringLiteral("１．ＴＭ２"));
            QCOMPARE(items[1]->text(), QStringLiteral("２．經緯度"));
            // Item 0 being checked has to agree with the inputs expected above, which are the TM2
            // sample pair.
            QVERIFY(items[0]->isChecked());
        }
    }

    // The default point with the default parameters, digit for digit where the digits are
    // known, to the last 0.1 mm for the grid.
    void wgs84PagesShowWorkedValues_data() {
        // The angles and Cartesian values are compared as texts, digit for digit, the grid values
        // as numbers. TabSheet1 moves longitude 121 by about 0.0081 degree, to 120.9919, while
        // TabSheet10 moves it by less than 0.0000001 degree.
        QTest::addColumn<QStringList>("cartesian");
        QTest::addColumn<QStringList>("geographic");
        QTest::addColumn<double>("easting");
        QTest::addColumn<double>("northing");
        QTest::newRow("TabSheet1")
            << QStringList{"-3025389.58948557", "5035093.81989769", "2476719.33009135"}
            << QStringList{"120.991914121308", "23.0017753181922"} << 249171.1059 << 2544488.5270;
        QTest::newRow("TabSheet10")
            << QStringList{"-3025389.56593167", "5035093.76344683", "2476719.32382412"}
            << QStringList{"121.000000086661", "23.0000001621043"} << 250000.0089 << 2544283.1427;
    }
    void wgs84PagesShowWorkedValues() {
        QFETCH(QStringList, cartesian);
        QFETCH(QStringList, geographic);
        QFETCH(double, easting);
        QFETCH(double, northing);
        const Page page = PageNamed(QTest::currentDataTag());
        TForm1 window;
        MessageBoxAnswerer boxes;
        // Nothing is typed first: the default inputs 121, 23 and 0 are the point that the expected
        // values belong to.
        Click(window, page.button);
        QCOMPARE(boxes.texts, QStringList{});
        QCOMPARE(Texts(window, page.cartesian), cartesian);
        QCOMPARE(Texts(window, page.geographic), geographic);
        // Half a unit of the fourth decimal: for 249171.1059 anything from 249171.10585 to
        // 249171.10595 passes.
        QVERIFY(std::abs(Number(window, page.grid[0]) - easting) <= 0.00005);
        QVERIFY(std::abs(Number(window, page.grid[1]) - northing) <= 0.00005);
        // 15 significant digits: the grid values carry ten decimals' worth.
        QCOMPARE(Edit(window, page.grid[0])->text().size(), 16);
        // A second click gives the same texts.
        const QStringList first = Texts(window, page.outputs());
        // The outputs now hold results instead of their first texts, so this would show a handler
        // that reads back what it wrote.
        Click(window, page.button);
        QCOMPARE(Texts(window, page.outputs()), first);
    }

    // The sample TM2 point, item 0, height 0: 1 mm for Cartesian, 0.1 mm for grid,
    // 1e-9 degree for angles.
    void inputFormatPagesShowWorkedValues_data() {
        // An empty grid list marks a page without grid edits. The rows need no input columns,
        // because the pages open with the TM2 sample pair already filled in.
        QTest::addColumn<QList<double>>("cartesian");
        QTest::addColumn<QList<double>>("grid");
        QTest::addColumn<QList<double>>("geographic");
        QTest::newRow("TabSheet3") << QList<double>{-3024639.513, 5035479.228, 2476909.643}
                                   << QList<double>{} << QList<double>{120.999878394, 23.000007648};
        QTest::newRow("TabSheet5") << QList<double>{-3025391.489, 5035121.172, 2476730.636}
                                   << QList<double>{249987.5427, 2544283.9896}
                                   << QList<double>{120.999878480, 23.000007810};
        QTest::newRow("TabSheet12")
            << QList<double>{-3024626.820, 5035458.120, 2476909.185} << QList<double>{}
            << QList<double>{120.991792426, 23.001862198};
        QTest::newRow("TabSheet7") << QList<double>{-3023874.820, 5035816.120, 2477088.185}
                                   << QList<double>{248329.7368, 2544694.7581}
                                   << QList<double>{120.983706324, 23.003637099};
    }
    void inputFormatPagesShowWorkedValues() {
        QFETCH(QList<double>, cartesian);
        QFETCH(QList<double>, grid);
        QFETCH(QList<double>, geographic);
        const Page page = PageNamed(QTest::currentDataTag());
        TForm1 window;
        MessageBoxAnswerer boxes;
        Click(window, page.button);
        QCOMPARE(boxes.texts, QStringList{});
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::abs(Number(window, page.cartesian[i]) - cartesian[i]) <= 0.0005,
                     qPrintable(Edit(window, page.cartesian[i])->text()));
        // Comparing the sizes first keeps the loop below within both lists, and stops an empty
        // expectation from silently skipping the grid check on a page that has one.
        QCOMPARE(page.grid.size(), grid.size());
        for (int i = 0; i < grid.size(); ++i)
            QVERIFY2(std::abs(Number(window, page.grid[i]) - grid[i]) <= 0.00005,
                     qPrintable(Edit(window, page.grid[i])->text()));
        for (int i = 0; i < 2; ++i)
            QVERIFY2(std::abs(Number(window, page.geographic[i]) - geographic[i]) <= 0.5e-9,
                     qPrintable(Edit(window, page.geographic[i])->text()));
        QCOMPARE(Texts(window, page.heights), QStringList(page.heights.size(), "h"));
    }

    // On the GRS67 pages the two sample pairs are the same point: converting the lon/lat
    // sample gives the TM2 sample's results.
    void grs67SamplesAreOnePoint_data() {
        // Qt Test needs at least one column before a row can be added. The row's tag carries the
        // page name, so the value itself is not read.
        QTest::addColumn<int>("unused");
        QTest::newRow("TabSheet3") << 0;
        QTest::newRow("TabSheet5") << 0;
    }
    void grs67SamplesAreOnePoint() {
        const Page page = PageNamed(QTest::currentDataTag());
        TForm1 window;
        Click(window, page.button);
        // Both angles are read before the second click, which overwrites the edits they come from.
        const double lon = Number(window, page.geographic[0]);
        const double lat = Number(window, page.geographic[1]);
        // Choosing the format also writes the longitude and latitude sample into the inputs, so
        // there is nothing to type before converting again.
        SelectFormat(window, page.radioGroup, 1);
        Click(window, page.button);
        // The limit of 1e-8 degree is about 1 mm on the ground. It leaves room for the rounding of
        // the two sample pairs, whose digits are limited.
        QVERIFY(std::abs(Number(window, page.geographic[0]) - lon) < 1e-8);
        QVERIFY(std::abs(Number(window, page.geographic[1]) - lat) < 1e-8);
    }

    void heightEditsAreNeverWritten_data() {
        QTest::addColumn<int>("unused");
        for (const QString& page : kAllPages) QTest::newRow(qPrintable(page)) << 0;
    }
    void heightEditsAreNeverWritten() {
        const Page page = PageNamed(QTest::currentDataTag());
        TForm1 window;
        // The keys are added to the "h" already in the edit, which gives "h12.5". Only the first
        // height edit is typed into, so a second one must still show the plain "h".
        QTest::keyClicks(Edit(window, page.heights[0]), "12.5");
        // A height of 100 differs from both texts in the height edits, so copying the input there
        // would be noticed.
        Edit(window, page.inputs[2])->setText("100");
        Click(window, page.button);
        Click(window, page.button);
        QStringList expected(page.heights.size(), "h");
        expected[0] = "h12.5";
        QCOMPARE(Texts(window, page.heights), expected);
        QVERIFY(Number(window, page.cartesian[0]) != 0);
    }

    // The inputs are read before anything is written: a bad one changes no output edit.
    void unparsableInputWritesNothing_data() {
        // The input column is an index into Page::inputs: 0 and 1 are the coordinate pair, 2 is
        // the height. The rows spread the bad text over all three positions and all six pages.
        QTest::addColumn<QString>("tabSheet");
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty height") << "TabSheet1" << 2 << "";
        QTest::newRow("letters for longitude") << "TabSheet10" << 0 << "abc";
        QTest::newRow("lone minus for northing") << "TabSheet3" << 1 << "-";
        QTest::newRow("decimal comma") << "TabSheet5" << 0 << "249158,6";
        QTest::newRow("blank inside") << "TabSheet7" << 2 << "1 000";
        QTest::newRow("hexadecimal") << "TabSheet12" << 1 << "0x10";
    }
    void unparsableInputWritesNothing() {
        QFETCH(QString, tabSheet);
        QFETCH(int, input);
        QFETCH(QString, text);
        const Page page = PageNamed(tabSheet);
        TForm1 window;
        Click(window, page.button);  // earlier results on screen
        Edit(window, page.heights[0])->setText("typed");
        // Taken after a good conversion and after "typed" went into a height edit, so the
        // comparison at the end covers real results as well as a user's own text.
        const QStringList before = Texts(window, page.outputs());
        MessageBoxAnswerer boxes;
        Retype(Edit(window, page.inputs[input]), text);
        Click(window, page.button);
        // A list of exactly one message shows two things: the click reports the bad text once, and
        // typing it into an input edit raises no box of its own.
        QCOMPARE(boxes.texts, QStringList{"'" + text + "' is not a valid floating point value."});
        QCOMPARE(Texts(window, page.outputs()), before);
    }

    // With DZ 0 a point on the equator reaches the WGS84-to-GRS67 (or GRS67-to-WGS84) latitude
    // with Z = 0: the Cartesian row is written, then the handler ends with the fault.
    void faultInLaterStageKeepsEarlierOutputs_data() {
        // An empty error text marks a row that must succeed and selects the matching branch at the
        // end of the test. Z is expected as "0" even with dZ -179, because the Cartesian row shows
        // the point before the translation is added.
        QTest::addColumn<QString>("tabSheet");
        QTest::addColumn<QString>("dz");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("z");
        QTest::newRow("TabSheet1 DZ 0") << "TabSheet1"
                                        << "0"
                                        << "Invalid floating point operation."
                                        << "0";
        QTest::newRow("TabSheet3 DZ 0") << "TabSheet3"
                                        << "0"
                                        << "Invalid floating point operation."
                                        << "0";
        QTest::newRow("TabSheet1 default DZ") << "TabSheet1"
                                              << "-179"
                                              << ""
                                              << "0";
        QTest::newRow("TabSheet3 default DZ") << "TabSheet3"
                                              << "-179"
                                              << ""
                                              << "0";
    }
    void faultInLaterStageKeepsEarlierOutputs() {
        QFETCH(QString, tabSheet);
        QFETCH(QString, dz);
        QFETCH(QString, error);
        QFETCH(QString, z);
        const Page page = PageNamed(tabSheet);
        TForm1 window;
        MessageBoxAnswerer boxes;
        Edit(window, "LabeledEdit4")->setText(dz);
        // The second input must be a latitude for "0" to mean the equator in degrees. The format
        // is chosen before typing, since the choice would overwrite the typed value with the
        // sample.
        if (!page.radioGroup.isEmpty()) SelectFormat(window, page.radioGroup, 1);
        Retype(Edit(window, page.inputs[1]), "0");
        // The marker goes into the edits that are written after the Cartesian row, so what is left
        // of it shows how far the handler got.
        SetTexts(window, page.grid + page.geographic, "old");
        Click(window, page.button);
        QCOMPARE(boxes.texts, error.isEmpty() ? QStringList{} : QStringList{error});
        QCOMPARE(Edit(window, page.cartesian[2])->text(), z);
        QVERIFY(Number(window, page.cartesian[0]) != 0);
        const QStringList later = Texts(window, page.grid + page.geographic);
        if (error.isEmpty()) {
            QVERIFY(!later.contains("old"));
            // A dZ of -179 m tilts the latitude by only about 179 / 110600 = 0.0016 degree, well
            // inside this limit.
            QVERIFY(std::abs(Number(window, page.geographic[1])) < 0.01);
        } else {
            // After the fault all of the later edits must keep the marker; a mix of old and new
            // values would fail as well.
            QCOMPARE(later, QStringList(later.size(), "old"));
        }
    }

    // On TabSheet10, Edit47 is the latitude and Edit51 the Cartesian Z. Latitude 0 at height 0 has
    // Z = 0 before any shift, so the 0.0185 m shown is the frame translation itself. TabSheet1
    // shows a plain "0" for the same point.
    void equatorOnTwd97PageShowsFrameTranslation() {
        TForm1 window;
        Retype(Edit(window, "Edit47"), "0");
        Click(window, "Button14");
        QVERIFY(std::abs(Number(window, "Edit51") - 0.0185) < 0.0001);
    }

    // Choosing a format writes the sample pair of that format, over whatever was typed, and
    // touches nothing else.
    void formatChoiceWritesSamplePair_data() {
        QTest::addColumn<int>("unused");
        for (const QString& page : kFormatPages) QTest::newRow(qPrintable(page)) << 0;
    }
    void formatChoiceWritesSamplePair() {
        const Page page = PageNamed(QTest::currentDataTag());
        TForm1 window;
        MessageBoxAnswerer boxes;
        // The three typed values differ from the samples and from each other. The 3 in the height
        // must survive both format choices, while 1 and 2 must go.
        Retype(Edit(window, page.inputs[0]), "1");
        Retype(Edit(window, page.inputs[1]), "2");
        Retype(Edit(window, page.inputs[2]), "3");
        SetTexts(window, page.cartesian + page.grid + page.geographic, "out");
        const QStringList outputs = Texts(window, page.outputs());

        // Item 0 is checked when the page opens, so item 1 has to come first to make a real change
        // of format.
        SelectFormat(window, page.radioGroup, 1);
        QCOMPARE(Texts(window, page.inputs),
                 (QStringList{"120.99179254697", "23.001782952164", "3"}));
        // Typing over the sample shows that going back to item 0 writes its pair again and does
        // not depend on what the edit holds.
        Retype(Edit(window, page.inputs[0]), "4");
        SelectFormat(window, page.radioGroup, 0);
        QCOMPARE(Texts(window, page.inputs),
                 (QStringList{"249158.6432479", "2544489.3730125", "3"}));
        QCOMPARE(Texts(window, page.outputs()), outputs);
        // No message means that a format choice neither converts nor complains about the texts it
        // replaces.
        QCOMPARE(boxes.texts, QStringList{});
    }

    // A parameter change shows on the next conversion, never on results already shown.
    void parameterChangeAppliesToNextConversion_data() {
        QTest::addColumn<QString>("tabSheet");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changes");
        // These tags carry a " dX" suffix, so the page name travels in its own column instead of
        // being taken from the tag. TabSheet10 and TabSheet12 do not use dX, and their rows expect
        // the results to stay the same.
        for (const QString& page : kAllPages)
            QTest::newRow(qPrintable(page + " dX"))
                << page << "LabeledEdit2"
                << "-700" << (page != "TabSheet10" && page != "TabSheet12");
        // The meridian acts on different sides of the conversion: on TabSheet1 it changes the grid
        // coordinates that come out, on TabSheet12 the meaning of the TM2 pair that goes in.
        QTest::newRow("TabSheet1 central meridian 119") << "TabSheet1"
                                                        << "LabeledEdit1"
                                                        << "119" << true;
        QTest::newRow("TabSheet12 central meridian 119") << "TabSheet12"
                                                         << "LabeledEdit1"
                                                         << "119" << true;
    }
    void parameterChangeAppliesToNextConversion() {
        QFETCH(QString, tabSheet);
        QFETCH(QString, parameter);
        QFETCH(QString, text);
        QFETCH(bool, changes);
        const Page page = PageNamed(tabSheet);
        TForm1 window;
        Click(window, page.button);
        const QStringList before = Texts(window, page.outputs());
        MessageBoxAnswerer boxes;  // "-" on the way to "-700"
        Retype(Edit(window, parameter), text);
        // Checked before the second click: retyping the parameter alone must leave the shown
        // results as they were.
        QCOMPARE(Texts(window, page.outputs()), before);
        Click(window, page.button);
        // Compares "something differs" with the expected flag, so a page that wrongly reacts to a
        // parameter fails just like one that wrongly ignores it.
        QCOMPARE(Texts(window, page.outputs()) != before, changes);
    }

    // The locale is switched before the window is built, and cleanup() switches it back. The
    // default inputs 121, 23 and 0 have no decimal sign, so the first click works without
    // retyping.
    void decimalCommaLocaleReadsAndWritesCommas() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TForm1 window;
        MessageBoxAnswerer boxes;
        Click(window, "Button1");
        QCOMPARE(Texts(window, {"Edit4", "Edit10"}),
                 (QStringList{"-3025389,58948557", "120,991914121308"}));
        Retype(Edit(window, "Edit2"), "23.5");
        Click(window, "Button1");
        QCOMPARE(boxes.texts, QStringList{"'23.5' is not a valid floating point value."});
        // "23,0" is the same latitude as the default 23, so the X of the first conversion is
        // expected again, digit for digit.
        Retype(Edit(window, "Edit2"), "23,0");
        Click(window, "Button1");
        QCOMPARE(Edit(window, "Edit4")->text(), QStringLiteral("-3025389,58948557"));
    }
};

// Supplies main(), which creates the QApplication that widgets need and then runs the private
// slots. As the Q_OBJECT class lives in a .cpp file, the generated .moc has to be included after
// it.
QTEST_MAIN(SinglePointTest)
#include "single_point_test.moc"
