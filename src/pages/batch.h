#pragma once
// The six batch pages: a point file is loaded into the page's grid, every row is converted
// with the page's chain and choices, and the result list is shown for copying.
//
// All six pages run the same load and the same computation; a page differs only in its
// controls, its chain and the choices it offers (BatchPage). The result line of one row comes
// from BatchResultLine, shared with kestrome-convert, so both write the same text.
#include <QString>
#include <array>
#include <string>
#include <string_view>

#include "app/Unit1.h"
#include "pages/batch_grid_model.h"
#include "text/batch_line.h"

class QFileDialog;
class QGroupBox;
class QPushButton;
class QTableView;

namespace kestrome {
class ResultBox;
}  // namespace kestrome

// One batch page's controls and what it converts.
struct BatchPage {
    const kestrome::ConversionChain* Chain = nullptr;
    QWidget* Sheet = nullptr;

    // Loading: the load group box, its "檔案載入" button and the grid of loaded rows.
    QGroupBox* LoadGroup = nullptr;
    QPushButton* LoadButton = nullptr;
    QTableView* Grid = nullptr;
    kestrome::PointGridModel* Model = nullptr;

    // Choices: what the loaded values are (pages from GRS67 or TWD97) and what to write
    // (pages to GRS67 or TWD97); null where the page has no such group.
    QGroupBox* InputGroup = nullptr;
    QGroupBox* OutputGroup = nullptr;

    // Computing: the "計算" button and the "Result結果" group with its result box.
    QPushButton* ComputeButton = nullptr;
    QGroupBox* ResultGroup = nullptr;
    kestrome::ResultBox* Memo = nullptr;

    // What the result box holds, for "Save results…": the grid row (from 1) at which the last
    // compute stopped (0: it ran to the end), and whether the grid was loaded again since.
    std::size_t FailedRow = 0;
    bool ResultsOfOtherGrid = false;

    // The chain with the choices selected now.
    kestrome::BatchSettings Settings() const;

    // What a load does to the result box: the load button keeps the list, as it always has;
    // a file dropped or rows pasted replace the grid and empty the box with it.
    enum class OnLoad { KeepResults, ClearResults };

    // Replaces the grid's rows by those of the file. Throws FileError ("Cannot open file
    // NAME") when the file cannot be read; the grid is then unchanged. A NUL followed by more
    // text ends what is read: the grid shows the rows before it and then an Error ("Line N:
    // Text after a NUL byte was not read") is thrown.
    void LoadFile(const QString& fileName, OnLoad results = OnLoad::KeepResults);
    // The same for a point file's bytes (dropped or pasted text), read as a file's are.
    void LoadBytes(std::string_view bytes, OnLoad results = OnLoad::KeepResults);

    // Replaces the result list by one line per grid row. A row that fails (ConversionError,
    // FloatingPointError) ends the run: the lines of the rows before it are shown and the
    // error is rethrown.
    void Compute();

  private:
    void ReplaceRows(kestrome::PointRows rows, OnLoad results);
};

struct BatchPages {
    // In tab order: WGS84 to GRS67, WGS84 to TWD97, GRS67 to WGS84, GRS67 to TWD97, TWD97 to
    // GRS67, TWD97 to WGS84.
    std::array<BatchPage, 6> Pages;

    // The open-file dialog the six pages share; it opens with the file chosen last.
    QFileDialog* OpenDialog1 = nullptr;
    QString LastFileName;

    // Asks for a point file and loads it on the page. Cancelling changes nothing.
    void Load(BatchPage& page);
    // Loads a file chosen in the dialog or dropped on the page; the dialog opens there next.
    void LoadChosen(BatchPage& page, const QString& fileName,
                    BatchPage::OnLoad results = BatchPage::OnLoad::KeepResults);
};

namespace kestrome {

// File drops and paste on each page's grid, "Save results…" (Ctrl+S) and "Copy all" on its
// result box (pages/batch_habits.cpp).
void AddBatchHabits(TForm1& form, BatchPages& pages);

}  // namespace kestrome
