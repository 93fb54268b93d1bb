/*
 * Builds the six batch pages from one table of layouts and runs them: a file's rows go into a
 * page's grid, and computing converts those rows into the text of its result box. A button's click
 * handler runs BatchPages::Load or BatchPage::Compute inside Guarded, which receives the errors
 * both of them throw. The row in kLayouts, the entry in Pages and the index written in the
 * handlers are the same number and have to stay so. The grid's model holds the rows that Compute
 * reads, while FailedRow and ResultsOfOtherGrid record how the results shown relate to them.
 */
#include "pages/batch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <string>
#include <thread>

#include "app/form_builders.h"
#include "app/locale_separator.h"
#include "app/result_box.h"
#include "pages/batch_grid_model.h"
#include "text/batch_list.h"
#include "text/text_encoding.h"

using kestrome::BatchSettings;
using kestrome::ConversionChain;
using kestrome::InputFormat;
using kestrome::PlaceGroupBox;
using kestrome::PointGridModel;
using kestrome::PointRows;

namespace {

// What distinguishes one batch page from another.
struct BatchPageLayout {
    // A pointer to member, because the table is constant data made without a form; SetupBatchPages
    // applies it to its own form.
    QWidget* TForm1::*Sheet;
    // The page keeps this pointer and reads the two datums from it at each computation, so the
    // chain has to outlive the page.
    const ConversionChain* Chain;
    // LoadGroup, LoadButton, Grid, Memo and the other group and button fields are object names;
    // the captions and datum names are UTF-8 text for display.
    const char* LoadGroup;
    const char* LoadCaption;
    const char* LoadButton;
    const char* Grid;
    // At least one of InputGroup and OutputGroup has to be set: without an input group
    // SetupBatchPages places the output group unconditionally.
    const char* InputGroup;   // nullptr: no input-format choice
    const char* InputSource;  // the source datum's name in the items
    const char* OutputGroup;  // nullptr: no output choice
    const char* OutputCaption;
    const char* OutputTarget;
    const char* ComputeButton;
    const char* ResultGroup;
    const char* Memo;
    void (TForm1::*LoadHandler)();
    void (TForm1::*ComputeHandler)();
};

// The step number follows the page: the output choice is Step1 where it stands alone and Step2
// below an input choice. The load captions in the table continue the count, with Step2 or Step3.
const char* const kStep1Output = "Step1 選擇輸出內容";
const char* const kStep2Output = "Step2 設定輸出內容";
const char* const kStep1Input = "Step1 設定讀入檔內容";
const char* const kGrs67 = "ＧＲＳ６７";
const char* const kTwd97 = "ＴＷＤ９７";

// Row i fills Pages[i], and the handlers named in the row use that index as a literal: row 3 names
// Button10Click and Button8Click, which both work on Pages[3]. Moving a row means changing its
// handlers too. The WGS84 side of a conversion has no choice group, so rows 0 and 1 choose only
// the output, rows 2 and 5 only the input, and rows 3 and 4 both.
const BatchPageLayout kLayouts[6] = {
    {&TForm1::TabSheet2, &kestrome::Wgs84ToGrs67Chain, "GroupBox3",
     "Step2  ＷＧＳ８４經緯度　資料載入", "Button6", "StringGrid1", nullptr, nullptr, "RadioGroup3",
     kStep1Output, kGrs67, "Button5", "GroupBox4", "Memo2", &TForm1::Button6Click,
     &TForm1::Button5Click},
    {&TForm1::TabSheet11, &kestrome::Wgs84ToTwd97Chain, "GroupBox9",
     "Step2  ＷＧＳ８４經緯度　資料載入", "Button15", "StringGrid5", nullptr, nullptr,
     "RadioGroup10", kStep1Output, kTwd97, "Button16", "GroupBox10", "Memo6",
     &TForm1::Button15Click, &TForm1::Button16Click},
    {&TForm1::TabSheet4, &kestrome::Grs67ToWgs84Chain, "GroupBox1", "Step2  GRS67　資料載入",
     "Button4", "StringGrid2", "RadioGroup1", kGrs67, nullptr, nullptr, nullptr, "Button3",
     "GroupBox2", "Memo1", &TForm1::Button4Click, &TForm1::Button3Click},
    {&TForm1::TabSheet6, &kestrome::Grs67ToTwd97Chain, "GroupBox5", "Step3  GRS67 經緯度　資料載入",
     "Button10", "StringGrid3", "RadioGroup4", kGrs67, "RadioGroup6", kStep2Output, kTwd97,
     "Button8", "GroupBox6", "Memo4", &TForm1::Button10Click, &TForm1::Button8Click},
    {&TForm1::TabSheet8, &kestrome::Twd97ToGrs67Chain, "GroupBox7",
     "Step3  TWD97 TM2 / 經緯度　資料載入", "Button13", "StringGrid4", "RadioGroup8", kTwd97,
     "RadioGroup9", kStep2Output, kGrs67, "Button12", "GroupBox8", "Memo5", &TForm1::Button13Click,
     &TForm1::Button12Click},
    {&TForm1::TabSheet13, &kestrome::Twd97ToWgs84Chain, "GroupBox11", "Step2  TWD97 　資料載入",
     "Button18", "StringGrid6", "RadioGroup12", kTwd97, nullptr, nullptr, nullptr, "Button17",
     "GroupBox12", "Memo7", &TForm1::Button18Click, &TForm1::Button17Click},
};

// "１．DATUM　ＴＭ２", "２．DATUM　經緯度".
QStringList ChoiceItems(const char* datum) {
    // The order carries meaning: BatchPage::Settings takes index 1, the second item, as longitude
    // and latitude.
    const QString name = QString::fromUtf8(datum);
    return {QStringLiteral("１．") + name + QStringLiteral("　ＴＭ２"),
            QStringLiteral("２．") + name + QStringLiteral("　經緯度")};
}

// The parent owns the grid. The view does not take over the model, which needs an owner of its
// own.
QTableView* PlaceGrid(QWidget* parent, const char* name, PointGridModel* model, int left, int top,
                      int width, int height) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGeometry(left, top, width, height);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    // Every row is as high as the others: the view never measures a row, whatever the count.
    const int rowHeight = std::max(16, QFontMetrics(grid->font()).height() + 2);
    QHeaderView* rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Lets the height set next stand, even where the style's own minimum would be larger.
    rows->setMinimumSectionSize(1);
    // A font 15 pixels high gives rows of 17; one of 12 would give 14 and is raised to 16.
    rows->setDefaultSectionSize(rowHeight);
    rows->hide();  // column 0 holds the row numbers
    QHeaderView* columns = grid->horizontalHeader();
    columns->setDefaultSectionSize(80);
    columns->setHighlightSections(false);
    columns->setFixedHeight(rowHeight);
    return grid;
}

// With both scroll bars always shown, the text area keeps its size whatever text is set.
kestrome::ResultBox* PlaceResultBox(QWidget* parent, const char* name, int left, int top, int width,
                                    int height) {
    auto* memo = new kestrome::ResultBox(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setGeometry(left, top, width, height);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

// A large file takes a second or more on the one GUI thread: the wait cursor shows it.
class BusyCursor {
  public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The
    // destructor does it also when a load or a computation throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore a second time and take away a cursor set by someone else.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

BatchSettings BatchPage::Settings() const {
    // Index 1 is the longitude and latitude item of ChoiceItems; any other index counts as TM2.
    const bool gridInput = !InputGroup || kestrome::ItemIndex(InputGroup) != 1;
    // A WGS84 target has longitude and latitude only.
    const bool gridOutput = OutputGroup && kestrome::ItemIndex(OutputGroup) != 1;
    // The parameter bar's values as they are now, for every row of this computation.
    return BatchSettings{kestrome::Transformer(kestrome::ConversionBetween(
        Chain->Source, gridInput, Chain->Target, gridOutput,
        kestrome::ParameterBarConversion(Chain->Source, Chain->Target)))};
}

namespace {

// Shows the rows, then reports text that a NUL left unread, as a message after the load.
void ShowRows(PointGridModel& model, PointRows rows) {
    // Taken before the rows are moved into the model, after which `rows` is no longer to be read.
    const std::size_t nulLine = rows.TextAfterNulLine();
    model.SetRows(std::move(rows));
    // Thrown only once the model has the rows, so the text before the NUL stays in the grid and
    // can be computed.
    if (nulLine != 0)
        throw kestrome::Error(
            QCoreApplication::translate("BatchPage", "第 %1 行：NUL 位元組之後的文字未讀取")
                .arg(static_cast<qulonglong>(nulLine))
                .toStdString());
}

}  // namespace

// The whole file is read and split before ReplaceRows runs, so an error while reading leaves the
// grid and the results as they were.
void BatchPage::LoadFile(const QString& fileName, OnLoad results) {
    const BusyCursor busy;
    ReplaceRows(kestrome::ReadPointFile(fileName), results);
}

// The bytes are copied, so the caller's buffer is not needed after the call.
void BatchPage::LoadBytes(std::string_view bytes, OnLoad results) {
    const BusyCursor busy;
    ReplaceRows(kestrome::SplitPointRows(std::string(bytes)), results);
}

// The results are dealt with before the rows are shown, because ShowRows may throw after it has
// replaced the grid; the flags then already fit the new rows.
void BatchPage::ReplaceRows(PointRows rows, OnLoad results) {
    if (results == OnLoad::ClearResults) {
        Memo->Clear();
        FailedRow = 0;
        ResultsOfOtherGrid = false;
    } else if (!Memo->IsEmpty()) {
        // The results stay, along with their FailedRow, but no longer belong to the rows in the
        // grid. The flag holds until the next computation or a load that clears.
        ResultsOfOtherGrid = true;
    }
    ShowRows(*Model, std::move(rows));
}

// Old results go first, so that an error while the settings are read leaves an empty box rather
// than lines of an earlier run. hardware_concurrency may return 0 when the count is unknown; one
// thread is then used.
void BatchPage::Compute() {
    const BusyCursor busy;
    Memo->Clear();
    FailedRow = 0;
    ResultsOfOtherGrid = false;
    // Every core converts chunks of rows; the lines are joined in row order up to the first
    // row that fails, whose error is then raised, as the plain loop over the rows would.
    kestrome::BatchList result =
        kestrome::ConvertBatchRows(Model->Rows().Lines(), Settings(), kestrome::DecimalSeparator(),
                                   std::max(1u, std::thread::hardware_concurrency()));
    // Set before the error is raised, so the lines of the rows before the failed one remain
    // visible.
    Memo->SetText(std::move(result.Text));
    if (result.Error) {
        // After three converted rows the box has their three lines and the empty one, so the count
        // of 4 is the failed row, counted from 1. That leaves 0 free to mean that no row failed.
        FailedRow = Memo->LineCount();  // one line per row before it, then an empty last line
        // Leaving the function restores the cursor before any handler runs.
        std::rethrow_exception(result.Error);
    }
}

void BatchPages::Load(BatchPage& page) {
    // Opens on the file chosen last, on whichever page; cancelling keeps that choice.
    if (!LastFileName.isEmpty()) {
        // The directory is set first, so that the file is then selected within it.
        OpenDialog1->setDirectory(QFileInfo(LastFileName).absolutePath());
        OpenDialog1->selectFile(LastFileName);
    }
    if (OpenDialog1->exec() != QDialog::Accepted) return;
    const QStringList chosen = OpenDialog1->selectedFiles();
    // first() must not be called on an empty list.
    if (chosen.isEmpty()) return;
    LoadChosen(page, chosen.first());
}

// The name is remembered before the load, so the dialog opens on this file next time even when it
// could not be read.
void BatchPages::LoadChosen(BatchPage& page, const QString& fileName, BatchPage::OnLoad results) {
    LastFileName = fileName;
    page.LoadFile(LastFileName, results);
}

// The sheets have to exist before this runs, as the pages are built onto them. Widgets and models
// get a Qt parent, which deletes them; BatchPage holds plain pointers to them.
void TForm1::SetupBatchPages() {
    // Made first, since the dialog and the widgets below are stored in it.
    batchPages_ = std::make_unique<BatchPages>();

    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("OpenDialog1"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Any name may be chosen; one that cannot be read is reported when the page loads it.
    dialog->setFileMode(QFileDialog::AnyFile);
    batchPages_->OpenDialog1 = dialog;

    // Pages needs an entry for each row of kLayouts.
    for (std::size_t i = 0; i < std::size(kLayouts); ++i) {
        const BatchPageLayout& layout = kLayouts[i];
        BatchPage& page = batchPages_->Pages[i];
        QWidget* sheet = this->*layout.Sheet;
        page.Sheet = sheet;
        page.Chain = layout.Chain;
        // The two pages between GRS67 and TWD97 stack two choice groups above the load group.
        const bool twoChoices = layout.InputGroup && layout.OutputGroup;

        // The first group covers 8 to 65 and the second 72 to 129. A single group is taller
        // instead, from 8 to 105.
        if (twoChoices) {
            page.InputGroup =
                kestrome::PlaceRadioGroup(sheet, layout.InputGroup, QString::fromUtf8(kStep1Input),
                                          ChoiceItems(layout.InputSource), 0, 8, 8, 273, 57);
            page.OutputGroup = kestrome::PlaceRadioGroup(
                sheet, layout.OutputGroup, QString::fromUtf8(layout.OutputCaption),
                ChoiceItems(layout.OutputTarget), 0, 8, 72, 273, 57);
        } else if (layout.InputGroup) {
            page.InputGroup =
                kestrome::PlaceRadioGroup(sheet, layout.InputGroup, QString::fromUtf8(kStep1Input),
                                          ChoiceItems(layout.InputSource), 0, 8, 8, 273, 97);
        } else {
            page.OutputGroup = kestrome::PlaceRadioGroup(
                sheet, layout.OutputGroup, QString::fromUtf8(layout.OutputCaption),
                ChoiceItems(layout.OutputTarget), 0, 8, 8, 273, 97);
        }

        // The load group starts 7 pixels below the choices, at 136 after 129 or at 112 after 105.
        // It ends at 361 (136 + 225) or 321 (112 + 209).
        const int loadTop = twoChoices ? 136 : 112;
        const int loadHeight = twoChoices ? 225 : 209;
        page.LoadGroup =
            PlaceGroupBox(sheet, layout.LoadGroup, QString::fromUtf8(layout.LoadCaption), 8,
                          loadTop, 273, loadHeight);
        page.LoadButton = kestrome::PlaceButton(page.LoadGroup, layout.LoadButton,
                                                QStringLiteral("檔案載入"), 11, 16, 249, 25);
        // The load group owns the model, as the view will not.
        page.Model = new PointGridModel(page.LoadGroup);
        page.Model->SetRows(PointRows::Empty(2));  // a fresh grid: two empty data rows
        page.Grid =
            PlaceGrid(page.LoadGroup, layout.Grid, page.Model, 11, 48, 249, twoChoices ? 169 : 153);

        page.ComputeButton = kestrome::PlaceButton(sheet, layout.ComputeButton,
                                                   QStringLiteral("計算"), 296, 16, 281, 25);
        // Top and height add up to the bottom of the load group: 56 + 305 = 361 with two choices,
        // 52 + 269 = 321 with one. A change to either group's height has to be made in both.
        page.ResultGroup = PlaceGroupBox(sheet, layout.ResultGroup, QStringLiteral("Result結果"),
                                         296, twoChoices ? 56 : 52, 281, twoChoices ? 305 : 269);
        page.Memo =
            PlaceResultBox(page.ResultGroup, layout.Memo, 16, 16, 249, twoChoices ? 281 : 241);

        // The handlers take no argument, so the checked state that clicked carries is dropped.
        connect(page.LoadButton, &QPushButton::clicked, this, layout.LoadHandler);
        connect(page.ComputeButton, &QPushButton::clicked, this, layout.ComputeHandler);
    }
}

// Loading a point file.
void TForm1::Button6Click() {
    // The index has to be that of the kLayouts row naming this handler; with another one the file
    // would land in another page's grid.
    Guarded([&] { batchPages_->Load(batchPages_->Pages[0]); });
}
void TForm1::Button15Click() {
    Guarded([&] { batchPages_->Load(batchPages_->Pages[1]); });
}
void TForm1::Button4Click() {
    Guarded([&] { batchPages_->Load(batchPages_->Pages[2]); });
}
void TForm1::Button10Click() {
    // Button numbers do not follow the order of the pages: Button10 belongs to page 3 and Button4
    // to page 2.
    Guarded([&] { batchPages_->Load(batchPages_->Pages[3]); });
}
void TForm1::Button13Click() {
    Guarded([&] { batchPages_->Load(batchPages_->Pages[4]); });
}
void TForm1::Button18Click() {
    Guarded([&] { batchPages_->Load(batchPages_->Pages[5]); });
}

// Computing the result list.
void TForm1::Button5Click() {
    // Compute may throw after it has filled the result box: Guarded then gets the failed row's
    // error while the lines before it are already shown.
    Guarded([&] { batchPages_->Pages[0].Compute(); });
}
void TForm1::Button16Click() {
    Guarded([&] { batchPages_->Pages[1].Compute(); });
}
void TForm1::Button3Click() {
    Guarded([&] { batchPages_->Pages[2].Compute(); });
}
void TForm1::Button8Click() {
    Guarded([&] { batchPages_->Pages[3].Compute(); });
}
void TForm1::Button12Click() {
    Guarded([&] { batchPages_->Pages[4].Compute(); });
}
void TForm1::Button17Click() {
    // Works on the same page as Button18Click, whose rows it converts.
    Guarded([&] { batchPages_->Pages[5].Compute(); });
}
