// The single-point pages: layout and handlers. Each handler reads its three inputs first, then
// runs its chain stage by stage and writes each stage's results as they come, so a fault in a
// later stage leaves the earlier stages' results on screen. The "h" edits are never written.
#include "pages/single_point.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/Unit1.h"
#include "app/form_builders.h"
#include "app/locale_separator.h"
#include "geodesy/chains.h"
#include "geodesy/transformer.h"

using namespace kestrome;

namespace {

// The three numbers of a page's input row. What `first` and `second` mean depends on the format
// passed along with them: easting and northing for TM2, longitude and latitude otherwise, in that
// order.
struct Inputs {
    Extended first, second, height;
};

// Reads the three input edits in order; nothing is written before all three parsed.
Inputs ReadInputs(const QLineEdit* first, const QLineEdit* second, const QLineEdit* height) {
    Inputs in;
    in.first = ReadNumber(first->text());
    in.second = ReadNumber(second->text());
    in.height = ReadNumber(height->text());
    return in;
}

// Replaces the edit's whole text; shows its beginning, as an edit that was just filled does.
void Write(QLineEdit* edit, Extended value) {
    edit->setText(WriteNumber(value));
    edit->setCursorPosition(0);
}

// The index follows the order of formatItems: the first item is TM2, and any other index counts as
// longitude/latitude. Reordering the items means changing this test and the one in WriteSample.
InputFormat FormatOf(const QGroupBox* radioGroup) {
    return ItemIndex(radioGroup) == 0 ? InputFormat::Tm2 : InputFormat::LonLat;
}

// The edits that receive one Cartesian triple. The pointers are borrowed from the form; a handler
// builds the row by position at each click.
struct CartesianRow {
    QLineEdit *x, *y, *z;
};
// Serves two kinds of row: longitude then latitude, or easting then northing. Both have the same
// type, so the compiler does not notice when two PairRow arguments change places.
struct PairRow {
    QLineEdit *first, *second;
};

// Each conversion runs with the parameter bar's values as they are at the click.
Transformer PageTransformer(const ConversionChain& chain, InputFormat format) {
    return Transformer(ConversionBetween(chain.Source, format == InputFormat::Tm2, chain.Target,
                                         true, ParameterBarConversion(chain.Source, chain.Target)));
}

// Computes the whole triple before the first write, so the X, Y and Z on screen come from the same
// run. The caller gets the triple itself back and feeds it to the next stage; reading the numbers
// back from the edits would tie the result to how they are formatted.
CartesianTriple RunCartesianStage(const Transformer& transformer, const Inputs& in,
                                  const CartesianRow& out) {
    const CartesianTriple triple = transformer.CartesianStage(in.first, in.second, in.height);
    Write(out.x, triple.X);
    Write(out.y, triple.Y);
    Write(out.z, triple.Z);
    return triple;
}

// Pages from WGS84: Cartesian row, then geographic row, then grid row, each as it comes.
void ConvertFromWgs84(const ConversionChain& chain, const Inputs& in, const CartesianRow& cart,
                      const PairRow& geographic, const PairRow& grid) {
    // These pages offer no format choice, so the input row is taken as longitude and latitude, in
    // that order, as their defaults 121 and 23 are.
    const Transformer transformer = PageTransformer(chain, InputFormat::LonLat);
    const CartesianTriple triple = RunCartesianStage(transformer, in, cart);
    const GeographicPoint target = transformer.GeographicStage(triple);
    Write(geographic.first, target.Longitude);
    Write(geographic.second, target.Latitude);
    // Comes after the geographic row is on screen. Moved above those two writes, a failing
    // projection would take the longitude and latitude with it.
    const GridPoint tm2 = transformer.GridStage(target);
    Write(grid.first, tm2.Easting);
    Write(grid.second, tm2.Northing);
}

// Pages to WGS84: Cartesian row, then geographic row.
void ConvertToWgs84(const ConversionChain& chain, const Inputs& in, InputFormat format,
                    const CartesianRow& cart, const PairRow& geographic) {
    // The format goes only into the transformer. The rows written are the same for both formats,
    // since the result is longitude and latitude even when the input was TM2.
    const Transformer transformer = PageTransformer(chain, format);
    const CartesianTriple triple = RunCartesianStage(transformer, in, cart);
    const GeographicPoint target = transformer.GeographicStage(triple);
    Write(geographic.first, target.Longitude);
    Write(geographic.second, target.Latitude);
}

// Pages between GRS67 and TWD97: Cartesian row; then both remaining stages run before the grid
// and geographic rows are written. Their easting and northing are delivered as 64-bit floats.
void ConvertBetweenGrids(const ConversionChain& chain, const Inputs& in, InputFormat format,
                         const CartesianRow& cart, const PairRow& grid, const PairRow& geographic) {
    const Transformer transformer = PageTransformer(chain, format);
    const CartesianTriple triple = RunCartesianStage(transformer, in, cart);
    const GeographicPoint target = transformer.GeographicStage(triple);
    // Runs before either row is written, unlike in ConvertFromWgs84: if it fails, the geographic
    // row keeps its old text too, and only the Cartesian row is new.
    const GridPoint tm2 = transformer.GridStage(target);
    // Narrowing comes after the last stage and touches only the two grid numbers; longitude and
    // latitude are written as they came. ConvertFromWgs84 writes its easting and northing without
    // this step, so the two functions cannot share it unchanged.
    const Extended easting = NarrowToDouble(tm2.Easting);
    const Extended northing = NarrowToDouble(tm2.Northing);
    Write(grid.first, easting);
    Write(grid.second, northing);
    Write(geographic.first, target.Longitude);
    Write(geographic.second, target.Latitude);
}

// An input-format click: the sample point in the chosen format into the two coordinate edits.
void WriteSample(const QGroupBox* radioGroup, QLineEdit* first, QLineEdit* second) {
    // Must agree with FormatOf, or the sample put into the edits would be converted as if it were
    // in the other format.
    const bool tm2 = ItemIndex(radioGroup) == 0;
    // Replaces whatever the user typed in the two coordinate edits. The height and the result rows
    // stay as they are until the next conversion.
    first->setText(QString::fromLatin1(tm2 ? kSampleEasting : kSampleLongitude));
    second->setText(QString::fromLatin1(tm2 ? kSampleNorthing : kSampleLatitude));
    first->setCursorPosition(0);
    second->setCursorPosition(0);
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------------

void TForm1::SetupSinglePointPages() {
    // The pages are built from three local tables, one for each page shape. The tables hold the
    // addresses of the form's pointer members, and the loops store the new widgets through them;
    // the handlers read those members, so this has to run before any handler does. The arrays of
    // one entry run in parallel with the loop's captions and defaults: index i is the same cell in
    // each.
    const QFont title = SystemFont(16);
    const QFont text = SystemFont(13);
    // This helper and the next ones capture the fonts by reference, which holds because they are
    // called only while this function runs.
    auto edit = [&](QWidget* page, const char* name, const char* value, int left, int top) {
        QLineEdit* e = PlaceEdit(page, name, QString::fromUtf8(value), left, top);
        e->setFont(text);
        // A sample point wider than its edit shows its leading digits, not its last ones.
        if (QFontMetrics(text).horizontalAdvance(e->text()) > e->width() - 8)
            e->setCursorPosition(0);
        return e;
    };
    auto label = [&](QWidget* page, const char* name, const char* caption, int left, int top) {
        return PlaceLabel(page, name, QString::fromUtf8(caption), left, top, text);
    };
    // The handler comes as a member pointer, so that a table entry can name it. The `clicked`
    // signal carries a bool, which Qt drops because the handlers take no argument.
    auto button = [&](QWidget* page, const char* name, int left, int top, int width, int height,
                      void (TForm1::*handler)()) {
        QPushButton* b =
            PlaceButton(page, name, QStringLiteral("Convert"), left, top, width, height);
        b->setFont(text);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };

    // Pages from WGS84: TabSheet1 and TabSheet10.
    struct FromWgs84 {
        QWidget* page;
        const char* titleName;
        const char* titleText;
        const char* labels[12];  // 3 input, 3 Cartesian, 3 grid, 3 geographic captions
        // Addresses of the form's members, not edits: the edits do not exist until the loop makes
        // them and stores them here.
        QLineEdit** edits[12];   // inputs, Cartesian, grid E N h, geographic lon lat h
        const char* editNames[12];
        // First text of the grid row's E and N edits: the letters themselves on TabSheet1, nothing
        // on TabSheet10.
        const char* gridDefaults[2];
        // The name given to the button, not its caption, which is "Convert" on each page.
        const char* button;
        void (TForm1::*handler)();
        QPushButton** buttonMember;
    };
    // The slot decides what an edit is for, not its number. On TabSheet10 the grid row is Edit55,
    // Edit56, Edit54 and the geographic row Edit52, Edit53, Edit57; Button14Click names the same
    // edits, so a change here has to be made there as well.
    const FromWgs84 fromWgs84[] = {
        {TabSheet1,
         "Label1",
         "WGS84 經緯度轉 GRS67",
         {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label11", "Label12",
          "Label13", "Label14", "Label15", "Label16"},
         {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9, &Edit10, &Edit11,
          &Edit12},
         {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10",
          "Edit11", "Edit12"},
         {"E", "N"},
         "Button1",
         &TForm1::Button1Click,
         &Button1},
        {TabSheet10,
         "Label57",
         "WGS84 經緯度轉 TWD97",
         {"Label58", "Label59", "Label60", "Label61", "Label62", "Label63", "Label64", "Label65",
          "Label66", "Label67", "Label68", "Label69"},
         {&Edit46, &Edit47, &Edit48, &Edit49, &Edit50, &Edit51, &Edit55, &Edit56, &Edit54, &Edit52,
          &Edit53, &Edit57},
         {"Edit46", "Edit47", "Edit48", "Edit49", "Edit50", "Edit51", "Edit55", "Edit56", "Edit54",
          "Edit52", "Edit53", "Edit57"},
         {"", ""},
         "Button14",
         &TForm1::Button14Click,
         &Button14},
    };
    for (const FromWgs84& p : fromWgs84) {
        PlaceLabel(p.page, p.titleName, QString::fromUtf8(p.titleText), 136, 8, title);
        const char* captions[12] = {"Longitute", "Latitude", "Height", "X",    "Y",    "Z",
                                    "E",         "N",        "h",      "經度", "緯度", "h"};
        const int captionLeft[12] = {152, 274, 408, 153, 275, 409, 154, 276, 410, 154, 276, 410};
        const int captionTop[12] = {56, 56, 56, 150, 150, 150, 210, 210, 210, 266, 266, 266};
        for (int i = 0; i < 12; ++i)
            label(p.page, p.labels[i], captions[i], captionLeft[i], captionTop[i]);
        const char* defaults[12] = {
            "121", "23", "0", "X", "Y", "Z", p.gridDefaults[0], p.gridDefaults[1],
            "h",   "",   "",  "h"};
        const int editTop[4] = {72, 176, 229, 285};
        // Three columns 128 pixels apart, with i % 3 as the column and i / 3 as the row. For i = 7
        // that is column 1 and row 2: left 248, top 229, the N edit.
        for (int i = 0; i < 12; ++i)
            *p.edits[i] =
                edit(p.page, p.editNames[i], defaults[i], 120 + 128 * (i % 3), editTop[i / 3]);
        *p.buttonMember = button(p.page, p.button, 264, 112, 75, 25, p.handler);
    }

    // Pages with an input-format choice: TabSheet3, TabSheet12 (to WGS84), TabSheet5, TabSheet7.
    const QStringList formatItems = {QStringLiteral("１．ＴＭ２"), QStringLiteral("２．經緯度")};
    auto radioGroup = [&](QWidget* page, const char* name, void (TForm1::*handler)()) {
        QGroupBox* group = PlaceRadioGroup(page, name, QStringLiteral("輸入資料格式"), formatItems,
                                           0, 120, 16, 393, 65);
        group->setFont(text);
        // The lambda outlives this function, so it takes the handler by value, unlike the helpers
        // above. Connecting after PlaceRadioGroup has returned means that checking an item while
        // the group is built runs no handler; the handlers read the group through its form member,
        // which is set only after this helper returns.
        for (QRadioButton* item : group->findChildren<QRadioButton*>())
            connect(item, &QRadioButton::toggled, this, [this, handler](bool checked) {
                // Changing the choice toggles two buttons, one off and one on. The test runs the
                // handler once, for the button switched on, when the group already has its new
                // choice.
                if (checked) (this->*handler)();
            });
        return group;
    };

    // Nine cells instead of twelve: input, Cartesian and geographic rows, with no grid row because
    // the target is longitude and latitude.
    struct ToWgs84 {
        QWidget* page;
        const char* titleName;
        const char* titleText;
        const char* labels[9];
        QLineEdit** edits[9];
        const char* editNames[9];
        const char* button;
        // The two pages place their button differently: top 152 and height 17 on TabSheet3, top
        // 144 and height 25 on TabSheet12.
        int buttonTop, buttonHeight;
        void (TForm1::*handler)();
        QPushButton** buttonMember;
        const char* group;
        void (TForm1::*groupHandler)();
        QGroupBox** groupMember;
    };
    // TabSheet3 goes from Edit18 straight to Edit22, because Edit19 to Edit21 are the input row of
    // TabSheet5 below.
    const ToWgs84 toWgs84[] = {
        {TabSheet3,
         "Label21",
         "GRS67 轉 WGS84",
         {"Label22", "Label23", "Label24", "Label25", "Label26", "Label27", "Label31", "Label32",
          "Label33"},
         {&Edit13, &Edit14, &Edit15, &Edit16, &Edit17, &Edit18, &Edit22, &Edit23, &Edit24},
         {"Edit13", "Edit14", "Edit15", "Edit16", "Edit17", "Edit18", "Edit22", "Edit23", "Edit24"},
         "Button2",
         152,
         17,
         &TForm1::Button2Click,
         &Button2,
         "RadioGroup2",
         &TForm1::RadioGroup2Click,
         &RadioGroup2},
        {TabSheet12,
         "Label70",
         "TWD97 轉 WGS84",
         {"Label71", "Label72", "Label73", "Label74", "Label75", "Label76", "Label77", "Label78",
          "Label79"},
         {&Edit58, &Edit59, &Edit60, &Edit61, &Edit62, &Edit63, &Edit64, &Edit65, &Edit66},
         {"Edit58", "Edit59", "Edit60", "Edit61", "Edit62", "Edit63", "Edit64", "Edit65", "Edit66"},
         "Button7",
         144,
         25,
         &TForm1::Button7Click,
         &Button7,
         "RadioGroup11",
         &TForm1::RadioGroup11Click,
         &RadioGroup11},
    };
    for (const ToWgs84& p : toWgs84) {
        PlaceLabel(p.page, p.titleName, QString::fromUtf8(p.titleText), 0, 0, title);
        const char* captions[9] = {"(TM2-E) / Longitute",
                                   "(TM2-N) / Latitude",
                                   "Height",
                                   "X",
                                   "Y",
                                   "Z",
                                   "經度",
                                   "緯度",
                                   "h"};
        const int captionLeft[9] = {128, 258, 416, 161, 283, 417, 162, 284, 418};
        const int captionTop[9] = {88, 88, 88, 182, 182, 182, 250, 250, 250};
        for (int i = 0; i < 9; ++i)
            label(p.page, p.labels[i], captions[i], captionLeft[i], captionTop[i]);
        // The first two are TM2 values and suit the first radio item, for which WriteSample puts
        // in the same pair. With the second item chosen, FormatOf would have them read as
        // longitude and latitude.
        const char* defaults[9] = {
            kSampleEasting, kSampleNorthing, "0", "X", "Y", "Z", "", "", "h"};
        const int editTop[3] = {104, 208, 269};
        // For i = 7, column 1 and row 2 give left 256 and top 269, the latitude edit.
        for (int i = 0; i < 9; ++i)
            *p.edits[i] =
                edit(p.page, p.editNames[i], defaults[i], 128 + 128 * (i % 3), editTop[i / 3]);
        *p.buttonMember = button(p.page, p.button, 272, p.buttonTop, 75, p.buttonHeight, p.handler);
        *p.groupMember = radioGroup(p.page, p.group, p.groupHandler);
    }

    // Twelve cells in the order of FromWgs84: input, Cartesian, grid, geographic. The format group
    // of ToWgs84 is here as well.
    struct Between {
        QWidget* page;
        const char* titleName;
        const char* titleText;
        const char* labels[12];
        const char* datum;  // target datum in the grid and geographic captions: "97" or "67"
        QLineEdit** edits[12];
        const char* editNames[12];
        const char* button;
        void (TForm1::*handler)();
        QPushButton** buttonMember;
        const char* group;
        void (TForm1::*groupHandler)();
        QGroupBox** groupMember;
    };
    // The label numbers are out of sequence on purpose of the slots: on TabSheet5 the latitude
    // caption is Label43 and the h after it Label42; on TabSheet7 Label53 comes before Label52 and
    // Label56 before Label55. Sorting them would put captions under the wrong names.
    const Between between[] = {
        {TabSheet5,
         "Label28",
         "GRS67 TM2 轉 TWD97 TM2",
         {"Label29", "Label30", "Label34", "Label35", "Label36", "Label37", "Label38", "Label39",
          "Label40", "Label41", "Label43", "Label42"},
         "97",
         {&Edit19, &Edit20, &Edit21, &Edit25, &Edit26, &Edit27, &Edit28, &Edit29, &Edit30, &Edit31,
          &Edit32, &Edit33},
         {"Edit19", "Edit20", "Edit21", "Edit25", "Edit26", "Edit27", "Edit28", "Edit29", "Edit30",
          "Edit31", "Edit32", "Edit33"},
         "Button9",
         &TForm1::Button9Click,
         &Button9,
         "RadioGroup5",
         &TForm1::RadioGroup5Click,
         &RadioGroup5},
        {TabSheet7,
         "Label44",
         "TWD97 TM2 轉 GRS67 TM2",
         {"Label45", "Label46", "Label47", "Label48", "Label49", "Label50", "Label51", "Label53",
          "Label52", "Label54", "Label56", "Label55"},
         "67",
         {&Edit34, &Edit35, &Edit36, &Edit37, &Edit38, &Edit39, &Edit40, &Edit41, &Edit42, &Edit43,
          &Edit44, &Edit45},
         {"Edit34", "Edit35", "Edit36", "Edit37", "Edit38", "Edit39", "Edit40", "Edit41", "Edit42",
          "Edit43", "Edit44", "Edit45"},
         "Button11",
         &TForm1::Button11Click,
         &Button11,
         "RadioGroup7",
         &TForm1::RadioGroup7Click,
         &RadioGroup7},
    };
    for (const Between& p : between) {
        PlaceLabel(p.page, p.titleName, QString::fromUtf8(p.titleText), 0, 0, title);
        const QString d = QString::fromLatin1(p.datum);
        // Built as QString because four captions take the datum: "97" turns the seventh into "X
        // (97-TM2-E)". That is why the loop below calls PlaceLabel directly; the `label` helper
        // takes a plain char pointer.
        const QString captions[12] = {
            QStringLiteral("X      (TM2-E) "),
            QStringLiteral("Y    (TM2-N) "),
            QStringLiteral("Height"),
            QStringLiteral("X"),
            QStringLiteral("Y"),
            QStringLiteral("Z"),
            QStringLiteral("X     (%1-TM2-E)").arg(d),
            QStringLiteral("Y     (%1-TM2-N)").arg(d),
            QStringLiteral("h"),
            QStringLiteral("X     (%1--Lon)").arg(d),
            QStringLiteral("Y     (%1-Lat)").arg(d),
            QStringLiteral("h"),
        };
        const int captionLeft[12] = {128, 258, 416, 161, 283, 417, 130, 258, 418, 130, 258, 418};
        const int captionTop[12] = {88, 88, 88, 161, 161, 161, 218, 218, 218, 274, 274, 274};
        for (int i = 0; i < 12; ++i)
            PlaceLabel(p.page, p.labels[i], captions[i], captionLeft[i], captionTop[i], text);
        const char* defaults[12] = {
            kSampleEasting, kSampleNorthing, "0", "X", "Y", "Z", "", "", "h", "", "", "h"};
        const int editTop[4] = {104, 187, 237, 293};
        // For i = 10, column 1 and row 3 give left 256 and top 293, the latitude edit.
        for (int i = 0; i < 12; ++i)
            *p.edits[i] =
                edit(p.page, p.editNames[i], defaults[i], 128 + 128 * (i % 3), editTop[i / 3]);
        *p.buttonMember = button(p.page, p.button, 224, 136, 177, 25, p.handler);
        *p.groupMember = radioGroup(p.page, p.group, p.groupHandler);
    }
}

// ---- Handlers -----------------------------------------------------------------------------

void TForm1::Button1Click() {
    // Parsing and conversion both sit inside Guarded; a statement moved out of the lambda would
    // run without it. The other handlers are built the same way.
    Guarded([&] {
        const Inputs in = ReadInputs(Edit1, Edit2, Edit3);
        // The geographic row goes before the grid row in this call, although the grid row has the
        // lower edit numbers and stands higher on the page.
        ConvertFromWgs84(Wgs84ToGrs67Chain, in, {Edit4, Edit5, Edit6}, {Edit10, Edit11},
                         {Edit7, Edit8});
    });
}

// Same path as Button1Click with the TWD97 chain. Edit54 and Edit57, the two h cells, are not
// passed on, which is how they keep their text.
void TForm1::Button14Click() {
    Guarded([&] {
        const Inputs in = ReadInputs(Edit46, Edit47, Edit48);
        ConvertFromWgs84(Wgs84ToTwd97Chain, in, {Edit49, Edit50, Edit51}, {Edit52, Edit53},
                         {Edit55, Edit56});
    });
}

// The format is read from the radio group at the click, after the inputs have parsed, so it is the
// choice standing at that moment that decides how Edit13 and Edit14 are understood.
void TForm1::Button2Click() {
    Guarded([&] {
        const Inputs in = ReadInputs(Edit13, Edit14, Edit15);
        ConvertToWgs84(Grs67ToWgs84Chain, in, FormatOf(RadioGroup2), {Edit16, Edit17, Edit18},
                       {Edit22, Edit23});
    });
}

// The chain, the edits and the radio group must all belong to TabSheet12; a group from another
// page would compile and read that page's choice.
void TForm1::Button7Click() {
    Guarded([&] {
        const Inputs in = ReadInputs(Edit58, Edit59, Edit60);
        ConvertToWgs84(Twd97ToWgs84Chain, in, FormatOf(RadioGroup11), {Edit61, Edit62, Edit63},
                       {Edit64, Edit65});
    });
}

void TForm1::Button9Click() {
    Guarded([&] {
        const Inputs in = ReadInputs(Edit19, Edit20, Edit21);
        // Here the grid row comes before the geographic row, the reverse of ConvertFromWgs84.
        // Copying the argument order from Button1Click would put longitude and latitude into the
        // grid edits.
        ConvertBetweenGrids(Grs67ToTwd97Chain, in, FormatOf(RadioGroup5), {Edit25, Edit26, Edit27},
                            {Edit28, Edit29}, {Edit31, Edit32});
    });
}

// The reverse direction of Button9Click, with the same argument order: Edit40 and Edit41 take
// easting and northing, Edit43 and Edit44 longitude and latitude.
void TForm1::Button11Click() {
    Guarded([&] {
        const Inputs in = ReadInputs(Edit34, Edit35, Edit36);
        ConvertBetweenGrids(Twd97ToGrs67Chain, in, FormatOf(RadioGroup7), {Edit37, Edit38, Edit39},
                            {Edit40, Edit41}, {Edit43, Edit44});
    });
}

// Runs when an item of the group becomes checked, not when the checked item is clicked again, so
// coordinates typed by the user survive a second click on the same format.
void TForm1::RadioGroup2Click() {
    Guarded([&] { WriteSample(RadioGroup2, Edit13, Edit14); });
}
void TForm1::RadioGroup11Click() {
    Guarded([&] { WriteSample(RadioGroup11, Edit58, Edit59); });
}
void TForm1::RadioGroup5Click() {
    Guarded([&] { WriteSample(RadioGroup5, Edit19, Edit20); });
}
// The edits named here have to be the first two that Button11Click reads, or the sample would land
// outside the input row.
void TForm1::RadioGroup7Click() {
    Guarded([&] { WriteSample(RadioGroup7, Edit34, Edit35); });
}
