/*
 * Builds the argument list of a kestrome-convert command from the page's controls and runs that
 * same job on a thread inside the window. A new input flows from InputChanged through Preview or
 * PreviewLayers to SettingsChanged and UpdateCommand; CommandArguments serves both the command
 * shown and the run, so the two agree. While updating_ is set, changes made by code do not start
 * that chain. The worker and lister threads reach the page through queued calls, and both must be
 * joined before the page goes. A run locks the controls until RunFinished, which handles its end,
 * shows the result and unlocks them.
 */
#include "pages/table_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/error_report.h"
#include "app/form_builders.h"
#include "app/window_settings.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/errors.h"
#include "geodesy/shift_sets.h"
#include "geodesy/transformer.h"
#include "gis/layer_formats.h"
#include "jobs/convert_job.h"
#include "jobs/layers_job.h"
#include "jobs/options.h"
#include "pages/convert_command.h"
#include "pages/job_messages.h"
#include "pages/table_map.h"
#include "table/epsg.h"
#include "table/fields.h"
#include "table/table_preview.h"
#include "table/table_rows.h"

using namespace kestrome;

namespace {

constexpr int kPreviewRows = 200;
constexpr int kShownMessages = 10000;  // beyond these the summary counts them
// Points the map keeps of a run, thinned evenly beyond: each is projected when the run ends.
constexpr size_t kMapPoints = 1 << 17;
const char kConverter[] = "kestrome-convert";

// The transformation choices after the named sets.
enum TransformChoice { kParameterBar = 0 };
// These two words share the combo's data with the names of the shift sets, and CommandArguments
// tests for them first, so no set may bear either name.
const char kPlaneChoice[] = "plane4";
const char kParamsChoice[] = "params";

// Writes the shortest text that reads back as the same double, with a decimal point whatever the
// locale: 0.1 stays 0.1. The longest such text has 24 characters, so the buffer is large enough.
// No terminating zero is written, hence the explicit length.
QString NumberText(double value) {
    char buf[32];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(end - buf));
}

QComboBox* Combo(QWidget* parent, const char* name, const QString& tip) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setToolTip(tip);
    return combo;
}

// The buddy makes the caption's & letter move the focus to the control. The label has no parent
// here; the layout it is added to gives it one.
QLabel* Caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// Selects the item whose data is `value`; false when there is none.
bool SelectData(QComboBox* combo, const QVariant& value) {
    const int i = combo->findData(value);
    // A missing value leaves the current item as it was; setting index -1 would clear the
    // selection instead.
    if (i >= 0) combo->setCurrentIndex(i);
    return i >= 0;
}

// Pasted rows live in a temporary folder that goes with the window: their output goes to the
// folder last saved to, else the documents folder, else home.
QString PastedRowsFolder() {
    if (const auto settings = ApplicationSettings()) {
        const QString saved = settings->value(QStringLiteral("folders/table-save")).toString();
        // The remembered folder may have been removed or unmounted since, so it must still exist
        // to be offered.
        if (!saved.isEmpty() && QDir(saved).exists()) return saved;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

}  // namespace

template <class F>
bool TablePage::Guarded(F&& body) {
    // The qualified name is needed: a plain Guarded would find this member again. Handlers put
    // their whole body in this wrapper and throw Error with a text for the user when they cannot
    // go on.
    return kestrome::Guarded(this, std::forward<F>(body));
}

TablePage::TablePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TableSheet"));
    // Set before BuildControls, whose last step already composes a command from program_.
    program_ = ConverterIn(QCoreApplication::applicationDirPath());
    BuildControls();
    setAcceptDrops(true);
    UpdateCommand();
}

TablePage::~TablePage() {
    // A run still going ends with the window as Cancel ends it: its old output stays as it was.
    // What the threads still post to this page goes with it.
    if (job_) job_->Cancel = true;
    // Cancel is set first, else this join would wait for the whole conversion. Both threads hold a
    // pointer to the page, so neither may outlive it; the lister has no cancel flag and is simply
    // waited for.
    if (worker_.joinable()) worker_.join();
    JoinLister();
}

void TablePage::BuildControls() {
    // Holds back SettingsChanged until the page is complete. The signals are connected after the
    // combos are filled, and one call at the end then works out the enabled controls, the default
    // output and the command.
    updating_ = true;
    auto* layout = new QVBoxLayout(ScrollingContent(this));
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // Input.
    auto* inputRow = new QHBoxLayout;
    TableFileEdit = new QLineEdit(this);
    TableFileEdit->setObjectName(QStringLiteral("TableFileEdit"));
    TableFileEdit->setToolTip(
        tr("要轉換的表格 (CSV、TSV、文字檔) 或圖層檔 (.shp .gpkg .geojson …)；"
           "也可把檔案拖到本頁，或在本頁按 Ctrl+V 貼上試算表的列"));
    TableFileEdit->setAcceptDrops(false);  // a dropped file goes to the page
    TableOpenButton = new QPushButton(tr("開啟(&O)…"), this);
    TableOpenButton->setObjectName(QStringLiteral("TableOpenButton"));
    TableOpenButton->setToolTip(tr("選擇要轉換的檔案"));
    inputRow->addWidget(Caption(tr("輸入檔(&I):"), TableFileEdit));
    inputRow->addWidget(TableFileEdit, 1);
    inputRow->addWidget(TableOpenButton);
    layout->addLayout(inputRow);

    // How the table is read: detected, and changeable.
    auto* readRow = new QHBoxLayout;
    TableDelimiterCombo = Combo(this, "TableDelimiterCombo", tr("欄位的分隔字元 (預設為偵測所得)"));
    // The text is for the user; the data is the word that follows --delimiter on the command line.
    // The header, encoding, angle, failed-row and output-encoding combos are built the same way,
    // so changing a data word changes the command.
    TableDelimiterCombo->addItem(QStringLiteral(","), QStringLiteral(","));
    TableDelimiterCombo->addItem(QStringLiteral(";"), QStringLiteral(";"));
    TableDelimiterCombo->addItem(QStringLiteral("Tab"), QStringLiteral("tab"));
    TableDelimiterCombo->addItem(tr("空白"), QStringLiteral("space"));
    TableHeaderCombo = Combo(this, "TableHeaderCombo", tr("第一列是否為欄位名稱 (預設為偵測所得)"));
    TableHeaderCombo->addItem(tr("有標題列"), QStringLiteral("yes"));
    TableHeaderCombo->addItem(tr("無標題列"), QStringLiteral("no"));
    TableEncodingCombo = Combo(this, "TableEncodingCombo", tr("檔案的文字編碼 (預設為偵測所得)"));
    TableEncodingCombo->addItem(QStringLiteral("UTF-8"), QStringLiteral("utf-8"));
    TableEncodingCombo->addItem(QStringLiteral("Big5"), QStringLiteral("big5"));
    TableEncodingCombo->addItem(QStringLiteral("UTF-16"), QStringLiteral("utf-16"));
    readRow->addWidget(Caption(tr("分隔(&D):"), TableDelimiterCombo));
    readRow->addWidget(TableDelimiterCombo);
    readRow->addWidget(Caption(tr("標題(&H):"), TableHeaderCombo));
    readRow->addWidget(TableHeaderCombo);
    readRow->addWidget(Caption(tr("編碼(&E):"), TableEncodingCombo));
    readRow->addWidget(TableEncodingCombo);
    TableFirstColumnCombo =
        Combo(this, "TableFirstColumnCombo", tr("第一個坐標 (E、經度) 所在的欄"));
    TableSecondColumnCombo =
        Combo(this, "TableSecondColumnCombo", tr("第二個坐標 (N、緯度) 所在的欄"));
    TableHeightColumnCombo = Combo(this, "TableHeightColumnCombo", tr("高程所在的欄 (可不選)"));
    readRow->addSpacing(12);
    readRow->addWidget(Caption(tr("坐標欄(&C):"), TableFirstColumnCombo));
    readRow->addWidget(TableFirstColumnCombo);
    readRow->addWidget(Caption(tr("第二坐標(&N):"), TableSecondColumnCombo));
    readRow->addWidget(TableSecondColumnCombo);
    readRow->addWidget(Caption(tr("高程(&V):"), TableHeightColumnCombo));
    readRow->addWidget(TableHeightColumnCombo);
    readRow->addStretch(1);
    layout->addLayout(readRow);

    // Preview beside the conversion's settings.
    auto* middle = new QHBoxLayout;
    model_ = new QStandardItemModel(this);
    TableView = new QTableView(this);
    TableView->setObjectName(QStringLiteral("TableView"));
    TableView->setAccessibleName(tr("檔案預覽"));
    TableView->setToolTip(tr("檔案開頭的幾列，坐標欄以粗體標題表示"));
    TableView->setModel(model_);
    TableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the preview for the next control instead of walking through its cells.
    TableView->setTabKeyNavigation(false);
    TableView->setAcceptDrops(false);
    // Item views take drops on their viewport, so it is switched off too and the drop reaches the
    // page.
    TableView->viewport()->setAcceptDrops(false);
    TableView->verticalHeader()->setDefaultSectionSize(20);
    middle->addWidget(TableView, 1);

    auto* form = new QGridLayout;
    // Shared with addRow and with the check boxes and the note, which add themselves with row++;
    // the order of the statements is the order on screen.
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* control, QWidget* extra = nullptr) {
        form->addWidget(Caption(caption, control), row, 0);
        if (extra) {
            auto* pair = new QHBoxLayout;
            pair->addWidget(control, 1);
            pair->addWidget(extra);
            form->addLayout(pair, row, 1);
        } else {
            form->addWidget(control, row, 1);
        }
        ++row;
    };
    TableFromCombo = Combo(this, "TableFromCombo", tr("檔案中坐標的坐標系統"));
    TableToCombo = Combo(this, "TableToCombo", tr("要轉換成的坐標系統"));
    // Both combos list the same systems with their EPSG code as data, which is what
    // CommandArguments passes on. The auto entry is then added to the source side alone.
    for (const EpsgSystem& s : EpsgSystems()) {
        const QString code = QStringLiteral("EPSG:%1").arg(s.Code);
        const QString text = code + u' ' + QString::fromUtf8(s.Name);
        TableFromCombo->addItem(text, code);
        TableToCombo->addItem(text, code);
    }
    TableFromCombo->addItem(tr("auto (依各圖層的坐標系統)"), QStringLiteral("auto"));
    // TWD67 to TWD97, TM2 zone 121.
    const auto tm2Code = [](Datum d) {
        // The result is dereferenced unchecked, so the EPSG table must hold a TM2 zone 121 system
        // for each datum asked for here.
        return QStringLiteral("EPSG:%1").arg(FindEpsgSystem(d, Form::Tm2, 121)->Code);
    };
    SelectData(TableFromCombo, tm2Code(Datum::Grs67));
    SelectData(TableToCombo, tm2Code(Datum::Twd97));
    addRow(tr("從(&F):"), TableFromCombo);
    addRow(tr("到(&T):"), TableToCombo);

    TableTransformCombo =
        Combo(this, "TableTransformCombo", tr("GRS67 (TWD67) 與其他基準之間的轉換方式"));
    // Empty data stands for the parameter bar's shift. CommandArguments tests for it before the
    // named choices.
    TableTransformCombo->addItem(tr("參數列的三參數 (預設)"), QString());
    for (const ShiftSet& set : ShiftSets())
        TableTransformCombo->addItem(
            tr("三參數 %1 (%2)").arg(QLatin1String(set.Name), QString::fromUtf8(set.Use)),
            QString::fromLatin1(set.Name));
    TableTransformCombo->addItem(tr("平面轉換公式 (plane4)"), QLatin1String(kPlaneChoice));
    TableTransformCombo->addItem(tr("參數檔 (PARAMS)"), QLatin1String(kParamsChoice));
    addRow(tr("轉換(&R):"), TableTransformCombo);
    TableParamsEdit = new QLineEdit(this);
    TableParamsEdit->setObjectName(QStringLiteral("TableParamsEdit"));
    TableParamsEdit->setToolTip(tr("kestrome-convert fit 所寫的參數檔"));
    TableParamsEdit->setAcceptDrops(false);
    TableParamsButton = new QPushButton(QStringLiteral("…"), this);
    TableParamsButton->setObjectName(QStringLiteral("TableParamsButton"));
    TableParamsButton->setToolTip(tr("選擇參數檔"));
    TableParamsButton->setMaximumWidth(32);
    addRow(tr("參數檔(&P):"), TableParamsEdit, TableParamsButton);

    TableZoneColumnCombo =
        Combo(this, "TableZoneColumnCombo", tr("各列 TM2 坐標的中央經線 (119 或 121) 所在的欄"));
    addRow(tr("分帶欄(&Z):"), TableZoneColumnCombo);
    TableAngleCombo = Combo(this, "TableAngleCombo", tr("經緯度的寫法"));
    // Must stay the first item: CommandArguments leaves --angle out at index 0, taking that for
    // the default.
    TableAngleCombo->addItem(tr("度 (121.5)"), QStringLiteral("deg"));
    TableAngleCombo->addItem(tr("度分 (121°30′)"), QStringLiteral("dm"));
    TableAngleCombo->addItem(tr("度分秒 (121°30′0″)"), QStringLiteral("dms"));
    addRow(tr("角度(&A):"), TableAngleCombo);
    TableLatFirstCheck = new QCheckBox(tr("緯度在前(&L) (讀與寫)"), this);
    TableLatFirstCheck->setObjectName(QStringLiteral("TableLatFirstCheck"));
    TableLatFirstCheck->setToolTip(tr("經緯度的欄位順序是緯度、經度；預設依標題列的欄名"));
    form->addWidget(TableLatFirstCheck, row++, 1);
    TableAppendCheck = new QCheckBox(tr("結果加在列尾(&K) (保留原坐標)"), this);
    TableAppendCheck->setObjectName(QStringLiteral("TableAppendCheck"));
    TableAppendCheck->setToolTip(tr("勾選：轉換結果成為新的欄位；不勾：以結果取代原坐標"));
    form->addWidget(TableAppendCheck, row++, 1);
    TableOutputEncodingCombo = Combo(this, "TableOutputEncodingCombo", tr("輸出檔的文字編碼"));
    // Empty data means that no --output-encoding is passed.
    TableOutputEncodingCombo->addItem(tr("與輸入相同"), QString());
    TableOutputEncodingCombo->addItem(QStringLiteral("UTF-8"), QStringLiteral("utf-8"));
    TableOutputEncodingCombo->addItem(tr("UTF-8 含 BOM (Excel)"), QStringLiteral("utf-8-bom"));
    TableOutputEncodingCombo->addItem(QStringLiteral("Big5"), QStringLiteral("big5"));
    addRow(tr("輸出編碼(&U):"), TableOutputEncodingCombo);
    TableFailedCombo = Combo(this, "TableFailedCombo", tr("無法轉換的列要怎麼寫入輸出檔"));
    // Must stay first, as --failed is passed only for a later index.
    TableFailedCombo->addItem(tr("保留原樣 (預設)"), QStringLiteral("keep"));
    TableFailedCombo->addItem(tr("清空坐標欄"), QStringLiteral("blank"));
    TableFailedCombo->addItem(tr("略去該列"), QStringLiteral("drop"));
    addRow(tr("失敗的列(&B):"), TableFailedCombo);
    auto* failedNote = new QLabel(
        tr("無法轉換的列預設照原樣寫入，坐標未經轉換：例如 TWD97 之間的一列 TWD67 仍是 TWD67。"
           "每一列失敗都列在下方的訊息中。"),
        this);
    failedNote->setObjectName(QStringLiteral("TableFailedNote"));
    failedNote->setWordWrap(true);
    form->addWidget(failedNote, row++, 1);
    form->setRowStretch(row, 1);
    middle->addLayout(form);
    Map = new kestrome::TableMap(this);
    Map->setMinimumWidth(220);
    middle->addWidget(Map);
    layout->addLayout(middle, 1);

    // Output and running.
    auto* runRow = new QHBoxLayout;
    TableOutputEdit = new QLineEdit(this);
    TableOutputEdit->setObjectName(QStringLiteral("TableOutputEdit"));
    TableOutputEdit->setToolTip(tr("轉換結果寫入的檔案 (預設在輸入檔旁)"));
    TableOutputEdit->setAcceptDrops(false);
    TableSaveButton = new QPushButton(tr("另存(&S)…"), this);
    TableSaveButton->setObjectName(QStringLiteral("TableSaveButton"));
    TableSaveButton->setToolTip(tr("選擇輸出檔"));
    TableRunButton = new QPushButton(tr("轉換(&G)"), this);
    TableRunButton->setObjectName(QStringLiteral("TableRunButton"));
    TableRunButton->setToolTip(tr("在背景執行下方的指令"));
    TableCancelButton = new QPushButton(tr("取消(&X)"), this);
    TableCancelButton->setObjectName(QStringLiteral("TableCancelButton"));
    TableCancelButton->setToolTip(tr("停止轉換；原有的輸出檔保持原樣"));
    TableCancelButton->setEnabled(false);
    TableProgress = new QProgressBar(this);
    TableProgress->setObjectName(QStringLiteral("TableProgress"));
    TableProgress->setAccessibleName(tr("轉換進度"));
    TableProgress->setToolTip(tr("已讀取的輸入"));
    TableProgress->setRange(0, 100);
    TableProgress->setValue(0);
    TableProgress->setMaximumWidth(160);
    runRow->addWidget(Caption(tr("輸出檔(&W):"), TableOutputEdit));
    runRow->addWidget(TableOutputEdit, 1);
    runRow->addWidget(TableSaveButton);
    runRow->addWidget(TableRunButton);
    runRow->addWidget(TableCancelButton);
    runRow->addWidget(TableProgress);
    layout->addLayout(runRow);

    TableSummary = new QLabel(this);
    TableSummary->setObjectName(QStringLiteral("TableSummary"));
    TableSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(TableSummary);
    TableMessages = new QPlainTextEdit(this);
    TableMessages->setObjectName(QStringLiteral("TableMessages"));
    TableMessages->setAccessibleName(tr("轉換訊息"));
    TableMessages->setToolTip(tr("無法轉換的列或圖徵，及其行號或 FID"));
    TableMessages->setReadOnly(true);
    TableMessages->setAcceptDrops(false);
    TableMessages->setMaximumHeight(90);
    TableMessages->setTabChangesFocus(true);
    layout->addWidget(TableMessages);

    auto* commandRow = new QHBoxLayout;
    TableCommandEdit = new QLineEdit(this);
    TableCommandEdit->setObjectName(QStringLiteral("TableCommandEdit"));
    TableCommandEdit->setReadOnly(true);
    TableCommandEdit->setAcceptDrops(false);
    TableCommandEdit->setToolTip(tr("本頁執行的指令；可選取複製，在終端機執行得到相同的輸出"));
    commandRow->addWidget(Caption(tr("指令(&M):"), TableCommandEdit));
    commandRow->addWidget(TableCommandEdit, 1);
    layout->addLayout(commandRow);

    connect(TableOpenButton, &QPushButton::clicked, this, &TablePage::TableOpenButtonClick);
    connect(TableParamsButton, &QPushButton::clicked, this, &TablePage::TableParamsButtonClick);
    connect(TableSaveButton, &QPushButton::clicked, this, &TablePage::TableSaveButtonClick);
    connect(TableRunButton, &QPushButton::clicked, this, &TablePage::TableRunButtonClick);
    connect(TableCancelButton, &QPushButton::clicked, this, &TablePage::TableCancelButtonClick);
    connect(TableFileEdit, &QLineEdit::editingFinished, this, [this] {
        Guarded([&] {
            // editingFinished comes on Enter and again when the focus leaves. Comparing with the
            // text last loaded keeps the second signal from loading the file again and wiping the
            // last run's result.
            if (TableFileEdit->text() != TableFileEdit->property("shown").toString())
                InputChanged();
        });
    });
    // How the file is read: the preview again, then the command.
    // A combo the user changed keeps its choice; the others show what is detected.
    for (QComboBox* combo : {TableDelimiterCombo, TableHeaderCombo, TableEncodingCombo})
        connect(combo, &QComboBox::activated, this, [this, combo] {
            // The activated signal comes from the user's choice and not from setCurrentIndex, so
            // "chosen" is not set when Preview selects what it detected. Preview passes the choice
            // on and ends in SettingsChanged.
            Guarded([&] {
                combo->setProperty("chosen", combo->currentData());
                Preview();
            });
        });
    for (QComboBox* combo : {TableFirstColumnCombo, TableSecondColumnCombo, TableHeightColumnCombo,
                             TableZoneColumnCombo})
        connect(combo, &QComboBox::activated, this,
                [this] { Guarded([&] { columnsChosen_ = true; }); });
    // The source system feeds both the preview and the command.
    connect(TableFromCombo, &QComboBox::currentIndexChanged, this, [this] {
        Guarded([&] {
            if (!IsLayerInput()) Preview();  // angles read change what a header is
            // Called here as well because Preview returns early, without updating anything, when
            // no file is named.
            SettingsChanged();
        });
    });
    for (QComboBox* combo : {TableToCombo, TableFirstColumnCombo, TableSecondColumnCombo,
                             TableHeightColumnCombo, TableZoneColumnCombo, TableAngleCombo,
                             TableOutputEncodingCombo, TableTransformCombo, TableFailedCombo})
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this] { Guarded([&] { SettingsChanged(); }); });
    for (QCheckBox* check : {TableAppendCheck, TableLatFirstCheck})
        connect(check, &QCheckBox::toggled, this, [this] { Guarded([&] { SettingsChanged(); }); });
    connect(TableParamsEdit, &QLineEdit::textChanged, this, [this] {
        Guarded([&] {
            // Naming a parameter file also selects its transformation. The command is updated
            // separately below, since no index changes when that choice was already selected.
            if (!TableParamsEdit->text().isEmpty())
                SelectData(TableTransformCombo, QLatin1String(kParamsChoice));
            UpdateCommand();
        });
    });
    connect(TableOutputEdit, &QLineEdit::textEdited, this, [this] {
        Guarded([&] {
            // textEdited is sent for typing and not for setText, so the default name written by
            // SettingsChanged does not count as the user's. Emptying the edit gives the default
            // back at the next change of settings.
            outputChosen_ = !TableOutputEdit->text().isEmpty();
            UpdateCommand();
        });
    });

    // Ctrl+V on the page, unless an edit takes it for itself.
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    paste->setContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QShortcut::activated, this, &TablePage::PasteRows);
    updating_ = false;
    SettingsChanged();
}

bool TablePage::IsLayerInput() const {
    // Decided by the file name alone, without opening the file, so it works for a path that does
    // not exist yet. A name for which no driver is found is treated as a table.
    return gis::DriverForExtension(TableFileEdit->text().toStdString()) != nullptr;
}

bool TablePage::Running() const { return running_; }

void TablePage::ParametersChanged() {
    // The parameter bar affects nothing on this page but the command's -s option, so the preview
    // and the default output stay.
    Guarded([&] { UpdateCommand(); });
}

void TablePage::SetConverterProgram(const QString& program) {
    program_ = program;
    UpdateCommand();
}

void TablePage::UseTransformationFile(const QString& paramsPath) {
    Guarded([&] {
        // The run's controls are locked, but this can be called from elsewhere, and changing them
        // would leave the page showing settings the run does not use.
        if (Running()) throw Error(tr("表格轉換正在進行，請在結束後再使用這個檔案").toStdString());
        TableParamsEdit->setText(paramsPath);
        // Setting the text selects this already when the text changes; the call is needed when the
        // same path is given again after another transformation was picked.
        SelectData(TableTransformCombo, QLatin1String(kParamsChoice));
        UpdateCommand();
    });
}

void TablePage::SetInput(const QString& path) {
    // setText does not send editingFinished, so the new input is handled by the direct call below.
    TableFileEdit->setText(path);
    InputChanged();
}

void TablePage::InputChanged() {
    // Recorded first, so that a later editingFinished with the same text is not taken for another
    // new input.
    TableFileEdit->setProperty("shown", TableFileEdit->text());
    // The last run's result is not this input's, and a new input gets its own output.
    TableSummary->clear();
    TableMessages->clear();
    Map->Clear();
    TableProgress->setRange(0, 100);
    TableProgress->setValue(0);
    outputChosen_ = false;
    // A new file is read as detected: the choices of the last one do not carry over.
    TableDelimiterCombo->setProperty("chosen", QVariant());
    TableHeaderCombo->setProperty("chosen", QVariant());
    TableEncodingCombo->setProperty("chosen", QVariant());
    columnsChosen_ = false;
    const bool layers = IsLayerInput();
    // These settings concern rows and columns, and CommandArguments leaves them out for a layer.
    // Preview and SettingsChanged may then disable some of them again.
    for (QWidget* w : std::initializer_list<QWidget*>{
             TableDelimiterCombo, TableHeaderCombo, TableEncodingCombo, TableFirstColumnCombo,
             TableSecondColumnCombo, TableHeightColumnCombo, TableZoneColumnCombo, TableAngleCombo,
             TableLatFirstCheck, TableAppendCheck, TableOutputEncodingCombo, TableFailedCombo})
        w->setEnabled(!layers);
    // Auto needs a layer's own coordinate system, which a table does not have, so a definite
    // system takes its place.
    if (!layers && TableFromCombo->currentData().toString() == QLatin1String("auto"))
        SelectData(TableFromCombo, QStringLiteral("EPSG:3828"));
    if (layers)
        PreviewLayers();
    else
        Preview();
    // Needed after PreviewLayers, which does not call it, and after a Preview that returned early
    // for an empty path.
    SettingsChanged();
}

// The first rows, read as table mode reads them: the detection runs on the same first block.
void TablePage::Preview() {
    // Works in three steps: reads the head of the file and collects the user's choices, lets
    // PreviewTable detect the rest, then fills the controls with updating_ set. What
    // CommandArguments needs later is kept in header_, firstRow_, columnCaptions_ and the combos'
    // "detected" property.
    const QString path = TableFileEdit->text();
    // Cleared before the file is opened, so a file that cannot be read does not leave the last
    // one's rows on view.
    model_->clear();
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(tr("無法開啟檔案 %1").arg(QDir::toNativeSeparators(path)).toStdString());
    const QByteArray head = file.read(kPreviewBlock);
    // Tells PreviewTable whether the block is the entire file or may end in the middle of a row.
    const bool whole = file.atEnd();

    PreviewChoices choices;
    // An invalid "chosen" property means detect. A set one holds the combo's data word: "tab" and
    // "space" are translated, and the other two are the delimiter character itself.
    if (const QVariant v = TableDelimiterCombo->property("chosen"); v.isValid()) {
        const QString d = v.toString();
        choices.Delimiter = d == QLatin1String("tab")     ? '\t'
                            : d == QLatin1String("space") ? kBlankRuns
                                                          : d.at(0).toLatin1();
    }
    if (const QVariant v = TableHeaderCombo->property("chosen"); v.isValid())
        choices.Header = v.toString() == QLatin1String("yes");
    if (const QVariant v = TableEncodingCombo->property("chosen"); v.isValid()) {
        if (v.toString() == QLatin1String("big5")) choices.Encoding = Charset::Big5;
        if (v.toString() == QLatin1String("utf-8")) choices.Encoding = Charset::Utf8;
    }
    const std::optional<EpsgSystem> from =
        FindEpsgSystem(TableFromCombo->currentData().toString().toStdString());
    // Decides how a first row is judged as header or data when it holds angles. The auto entry
    // finds no system here and counts as not angles.
    choices.Angles = from && from->Form == Form::LonLat;
    const TablePreview p = PreviewTable(std::string_view(head.constData(), size_t(head.size())),
                                        whole, choices, kPreviewRows);

    // Clearing and filling the column combos below sends currentIndexChanged; without this flag
    // each signal would build a command from half-filled combos.
    updating_ = true;
    auto delimiterName = [](char d) {
        return d == '\t'         ? QStringLiteral("tab")
               : d == kBlankRuns ? QStringLiteral("space")
                                 : QString(QLatin1Char(d));
    };
    SelectData(TableDelimiterCombo, delimiterName(p.Delimiter));
    // The combo shows the value in use and the property keeps the detected one. If a comma was
    // detected and the user picked a semicolon, the two differ, and CommandArguments adds
    // --delimiter with the semicolon.
    TableDelimiterCombo->setProperty("detected", delimiterName(p.DetectedDelimiter));
    SelectData(TableHeaderCombo, p.Header ? QStringLiteral("yes") : QStringLiteral("no"));
    TableHeaderCombo->setProperty("detected",
                                  p.DetectedHeader ? QStringLiteral("yes") : QStringLiteral("no"));
    auto encodingName = [](Charset c) {
        return c == Charset::Big5   ? QStringLiteral("big5")
               : c == Charset::Utf8 ? QStringLiteral("utf-8")
                                    : QStringLiteral("utf-16");
    };
    SelectData(TableEncodingCombo, encodingName(p.Encoding));
    TableEncodingCombo->setProperty("detected", encodingName(p.DetectedEncoding));
    // For UTF-16 the detected encoding is fixed, and the disabled combo also tells
    // CommandArguments to leave --encoding out.
    TableEncodingCombo->setEnabled(p.Encoding != Charset::Utf16Le &&
                                   p.Encoding != Charset::Utf16Be);

    // The first row is kept even when it is a header; CommandArguments looks at it only when there
    // is none.
    header_ = p.Header;
    firstRow_.clear();
    if (!p.Rows.empty())
        for (const std::string& v : p.Rows[0]) firstRow_ << QString::fromStdString(v);
    QStringList captions;
    for (size_t c = 0; c < p.Columns; ++c) {
        // A header row may be shorter than the widest row, so the index is checked first. An empty
        // or absent name falls back to the column's number counted from 1: index 2 becomes column
        // 3.
        const bool named = p.Header && c < p.Rows[0].size() && !p.Rows[0][c].empty();
        captions << (named ? QString::fromStdString(p.Rows[0][c]) : tr("第 %1 欄").arg(c + 1));
    }
    model_->setColumnCount(int(p.Columns));
    model_->setHorizontalHeaderLabels(captions);
    // A header row is skipped, since its fields are already the captions.
    for (size_t r = p.Header ? 1 : 0; r < p.Rows.size(); ++r) {
        QList<QStandardItem*> items;
        for (const std::string& v : p.Rows[r]) {
            auto* item = new QStandardItem(QString::fromStdString(v));
            // A row with bytes that do not decode in the encoding in use is shown in red, which
            // makes a wrong encoding easy to spot.
            if (p.Undecodable[r]) item->setForeground(Qt::red);
            items << item;
        }
        model_->appendRow(items);
    }
    // The coordinate columns: the user's choice while the columns stay, else the default.
    const QStringList old = columnCaptions_;
    // The indexes are read before the loop below, because clear() resets them.
    const int first = TableFirstColumnCombo->currentIndex(),
              second = TableSecondColumnCombo->currentIndex(),
              height = TableHeightColumnCombo->currentIndex(),
              zone = TableZoneColumnCombo->currentIndex();
    columnCaptions_ = captions;
    for (QComboBox* combo : {TableFirstColumnCombo, TableSecondColumnCombo, TableHeightColumnCombo,
                             TableZoneColumnCombo}) {
        combo->clear();
        // The height and zone are optional: their first item carries -1. Index and column number
        // therefore differ by one in these two combos, so code must read the data and not the
        // index.
        if (combo == TableHeightColumnCombo || combo == TableZoneColumnCombo)
            combo->addItem(tr("(無)"), -1);
        for (int c = 0; c < captions.size(); ++c) combo->addItem(captions[c], c);
    }
    // The old indexes are valid only while the captions are the same. Otherwise the detected pair
    // is selected, and height and zone stay on their first item, none. The latitude check box is
    // reset only in that second case, so it keeps the user's setting along with the columns.
    if (columnsChosen_ && old == captions && first >= 0) {
        TableFirstColumnCombo->setCurrentIndex(first);
        TableSecondColumnCombo->setCurrentIndex(second);
        TableHeightColumnCombo->setCurrentIndex(height);
        TableZoneColumnCombo->setCurrentIndex(zone);
    } else {
        SelectData(TableFirstColumnCombo, int(p.First));
        SelectData(TableSecondColumnCombo, int(p.Second));
        // Latitude first when the header says so.
        const QString firstName = p.Header ? captions.value(int(p.First)).trimmed() : QString();
        TableLatFirstCheck->setChecked(
            firstName.startsWith(QLatin1String("lat"), Qt::CaseInsensitive) ||
            firstName.startsWith(QStringLiteral("緯")));
    }
    // Lifted before SettingsChanged, which would otherwise return at once.
    updating_ = false;
    SettingsChanged();
}

// A layer file: its layers, their CRS and feature counts, as kestrome-convert lists them.
void TablePage::PreviewLayers() {
    model_->clear();
    header_ = false;
    // Captions and first row belong to a table; left in place they could pass for the columns of
    // the next file.
    columnCaptions_.clear();
    firstRow_.clear();
    model_->setHorizontalHeaderLabels({tr("圖層"), tr("坐標系統"), tr("圖徵數")});
    // Listed on a thread of its own: GDAL may read a whole file to count its features.
    JoinLister();
    // JoinLister has ended the last thread, but its result may still be waiting in the event
    // queue. The number lets such a late result be recognised and dropped.
    const int listing = ++listing_;
    // The path is copied while still on the page's thread, as widgets may not be read from another
    // one.
    lister_ = std::thread([this, listing, file = TableFileEdit->text().toStdString()] {
        std::string text, error;
        const bool listed = jobs::ListLayers(file, text, error);
        const QString result = QString::fromStdString(listed ? text : error);
        QMetaObject::invokeMethod(
            this,
            [this, listing, listed, result] {
                // Compared on the page's thread, where listing_ is also changed, so it needs no
                // lock.
                if (listing == listing_) Guarded([&] { ListerFinished(listed, result); });
            },
            Qt::QueuedConnection);
    });
}

void TablePage::JoinLister() {
    // Assigning a new thread over one that is still joinable ends the program, so this comes
    // before each start as well as in the destructor.
    if (lister_.joinable()) lister_.join();
}

// The layers listed, one row each, or why they cannot be.
void TablePage::ListerFinished(bool listed, const QString& text) {
    if (!listed) {
        // The reason goes to the summary line, and the preview keeps its headings with no rows.
        TableSummary->setText(QStringLiteral("kestrome-convert layers: ") + text);
        return;
    }
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        QList<QStandardItem*> items;
        // Empty fields are kept by this split, so a layer without a value in one field still has
        // the next ones under their own headings.
        for (const QString& field : line.split(u'\t')) items << new QStandardItem(field);
        model_->appendRow(items);
    }
}

void TablePage::SettingsChanged() {
    // Preview and BuildControls call this themselves once their changes are complete.
    if (updating_) return;
    const bool layers = IsLayerInput();
    const std::optional<EpsgSystem> to =
        FindEpsgSystem(TableToCombo->currentData().toString().toStdString());
    // The way angles are written matters only for a table going to longitude and latitude.
    // CommandArguments relies on this state and passes --angle only while the combo is enabled.
    TableAngleCombo->setEnabled(!layers && to && to->Form == Form::LonLat);
    const bool params =
        TableTransformCombo->currentData().toString() == QLatin1String(kParamsChoice);
    TableParamsEdit->setEnabled(params);
    TableParamsButton->setEnabled(params);
    // FROM auto is for layers, whose CRS decides.
    if (auto* items = qobject_cast<QStandardItemModel*>(TableFromCombo->model()))
        if (QStandardItem* autoItem = items->item(TableFromCombo->findData(QStringLiteral("auto"))))
            autoItem->setEnabled(layers);
    // The default output lies beside the input, named after the target system.
    const QString input = TableFileEdit->text();
    // The name is worked out anew at each change until the user picks one. /data/points.csv to
    // EPSG:3826 gives /data/points_EPSG3826.csv; the colon is taken out because Windows does not
    // allow it in a file name.
    if (!outputChosen_) {
        QString output;
        if (!input.isEmpty()) {
            const QFileInfo info(input);
            const QString code = TableToCombo->currentData().toString().remove(u':');
            // Pasted rows lie in a folder that is deleted, so their result must not be put beside
            // them.
            const QString folder = input == pastedFile_ ? PastedRowsFolder() : info.path();
            QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
            // GeoJSON and KML hold WGS84 only: another target goes into a GeoPackage.
            const char* driver = gis::DriverForExtension(input.toStdString());
            const bool wgs84Only =
                driver && (qstrcmp(driver, "GeoJSON") == 0 || qstrcmp(driver, "KML") == 0);
            // So roads.geojson to EPSG:3826 becomes roads_EPSG3826.gpkg, while to EPSG:4326 it
            // keeps its suffix.
            if (wgs84Only && code != QLatin1String("EPSG4326")) suffix = QStringLiteral(".gpkg");
            output = QDir(folder).filePath(info.completeBaseName() + u'_' + code + suffix);
        }
        TableOutputEdit->setText(output);
    }
    UpdateCommand();
}

QStringList TablePage::CommandArguments() const {
    // The order is fixed: source and target system, then the options, then the input, -o and the
    // output. Most options are left out at their default, which keeps the command short. The
    // result depends on the controls, the parameter bar and whether the output exists, so it may
    // change between two calls.
    QStringList args{TableFromCombo->currentData().toString(),
                     TableToCombo->currentData().toString()};
    const bool layers = IsLayerInput();
    // A zone column gives each row its central meridian, which a TM2 code would fix: those
    // systems go by their datum's name (TM2 both ways by default).
    if (!layers && TableZoneColumnCombo->currentData().toInt() >= 0) {
        // Changes the two systems in place, which works because nothing else is in the list yet.
        for (QString& system : args) {
            const std::optional<EpsgSystem> s = FindEpsgSystem(system.toStdString());
            if (s && s->Form == Form::Tm2) system = QString::fromLatin1(LabelWord(s->Datum));
        }
    }
    // Without preview columns there is nothing to name, and the command has just the systems, the
    // transformation and the paths.
    if (!layers && model_->columnCount() > 0) {
        // Columns by header name, which reads best, unless a name would not find its column.
        auto spec = [&](const QComboBox* combo) {
            const int c = combo->currentData().toInt();
            const QString name = c < columnCaptions_.size() ? columnCaptions_[c] : QString();
            // SameColumnName decides, not plain equality, so names that differ but would match
            // each other on the command line count as duplicates too.
            bool unique = true;
            for (int k = 0; k < columnCaptions_.size(); ++k)
                unique = unique && (k == c || !SameColumnName(columnCaptions_[k].toStdString(),
                                                              name.toStdString()));
            // A header such as 2 would be read as a column number, so a name made of digits is
            // replaced by the column's real number.
            static const QRegularExpression digits(QStringLiteral("^\\s*[0-9]+\\s*$"));
            const bool byName = header_ && unique && !name.trimmed().isEmpty() &&
                                !name.contains(u',') && !digits.match(name).hasMatch();
            // A column at index 2 named x is given as x; if another column is also x, or the name
            // holds a comma that would split the list, it is given as 3, counted from 1.
            return byName ? name.trimmed() : QString::number(c + 1);
        };
        QStringList columns{spec(TableFirstColumnCombo), spec(TableSecondColumnCombo)};
        if (TableHeightColumnCombo->currentData().toInt() >= 0)
            columns << spec(TableHeightColumnCombo);
        args << QStringLiteral("--columns") << columns.join(u',');
        // Compares what is selected with what was detected, so going back to the detected value by
        // hand drops the option again.
        auto chosen = [](const QComboBox* combo) {
            return combo->currentData().toString() != combo->property("detected").toString();
        };
        if (chosen(TableDelimiterCombo))
            args << QStringLiteral("--delimiter") << TableDelimiterCombo->currentData().toString();
        // By number, table mode takes a first row for a header by the chosen columns' fields.
        bool headerSaid = chosen(TableHeaderCombo);
        // The page judged the header its own way, while the command judges by the chosen fields.
        // If those fields of the first row hold words, such as n/a in both, the command could take
        // a data row for a header; --header no is then said outright.
        if (!header_ && !headerSaid) {
            const int a = TableFirstColumnCombo->currentData().toInt(),
                      b = TableSecondColumnCombo->currentData().toInt();
            // The first row may be shorter than the table is wide.
            if (a < firstRow_.size() && b < firstRow_.size()) {
                // The strings must be named variables: the views in pair point into them and are
                // used below.
                const std::string fa = firstRow_[a].toStdString(), fb = firstRow_[b].toStdString();
                const std::string_view pair[] = {fa, fb};
                const std::optional<EpsgSystem> from =
                    FindEpsgSystem(TableFromCombo->currentData().toString().toStdString());
                headerSaid = IsHeaderRow(pair, from && from->Form == Form::LonLat);
            }
        }
        if (headerSaid)
            args << QStringLiteral("--header") << TableHeaderCombo->currentData().toString();
        // A UTF-16 file has this combo disabled.
        if (chosen(TableEncodingCombo) && TableEncodingCombo->isEnabled())
            args << QStringLiteral("--encoding") << TableEncodingCombo->currentData().toString();
        if (TableZoneColumnCombo->currentData().toInt() >= 0)
            args << QStringLiteral("--zone-column") << spec(TableZoneColumnCombo);
        if (TableAngleCombo->isEnabled() && TableAngleCombo->currentIndex() > 0)
            args << QStringLiteral("--angle") << TableAngleCombo->currentData().toString();
        if (TableLatFirstCheck->isChecked()) args << QStringLiteral("--lat-first");
        if (TableAppendCheck->isChecked()) args << QStringLiteral("--append");
        if (TableFailedCombo->currentIndex() > 0)
            args << QStringLiteral("--failed") << TableFailedCombo->currentData().toString();
        if (const QString e = TableOutputEncodingCombo->currentData().toString(); !e.isEmpty())
            args << QStringLiteral("--output-encoding") << e;
    }
    const QString transform = TableTransformCombo->currentData().toString();
    if (transform.isEmpty()) {
        // The parameter bar's shift, said only when it is not the default one and the
        // conversion may use it: a layer's own CRS decides under auto, else a GRS67 side.
        const ConversionParametersRecord defaults{};
        const ConversionParametersRecord& bar = ConversionParameters;
        // Auto finds no system and leaves `from` empty, which counts as possibly needing the
        // shift.
        const std::optional<EpsgSystem> from =
            FindEpsgSystem(TableFromCombo->currentData().toString().toStdString());
        const std::optional<EpsgSystem> to =
            FindEpsgSystem(TableToCombo->currentData().toString().toStdString());
        const auto linkedByShift = [](Datum d) { return FactsOf(d).Link == FrameLink::Shift; };
        // Two zones of one datum need no shift, so a changed parameter bar leaves their command as
        // it is.
        const bool shiftUsed =
            !from || !to ||
            (from->Datum != to->Datum && (linkedByShift(from->Datum) || linkedByShift(to->Datum)));
        // An exact comparison: a change in any digit of any of the three brings all three into the
        // command, separated by commas.
        if (shiftUsed && (bar.DX != defaults.DX || bar.DY != defaults.DY || bar.DZ != defaults.DZ))
            args << QStringLiteral("-s")
                 << NumberText(bar.DX) + u',' + NumberText(bar.DY) + u',' + NumberText(bar.DZ);
    } else if (transform == QLatin1String(kPlaneChoice)) {
        args << QStringLiteral("--method") << QStringLiteral("plane4");
    } else if (transform == QLatin1String(kParamsChoice)) {
        args << QStringLiteral("--transform") << QDir::toNativeSeparators(TableParamsEdit->text());
    } else {
        // What remains is the name of a shift set, which -s takes in place of three numbers.
        args << QStringLiteral("-s") << transform;
    }
    // The --overwrite below follows the disk, so a command changes once its run has written the
    // file. RunFinished calls UpdateCommand for that reason.
    const QString output = TableOutputEdit->text();
    // A layer file is replaced only when told so; the page asks before it runs.
    if (layers && !output.isEmpty() && QFileInfo::exists(output))
        args << QStringLiteral("--overwrite");
    // Paths as the system writes them, so that the command reads as its users write one.
    args << QDir::toNativeSeparators(TableFileEdit->text()) << QStringLiteral("-o")
         << QDir::toNativeSeparators(output);
    return args;
}

void TablePage::UpdateCommand() {
    // While a run goes on, the command shown is the one it runs.
    if (updating_ || Running()) return;
    // The bare name when it is the one the shell finds; otherwise the full path.
    const QString found = QStandardPaths::findExecutable(QLatin1String(kConverter));
    // Canonical paths see through links. The test for an empty result matters: a missing program
    // and an empty name both give an empty canonical path and would compare as equal.
    const bool onPath = !found.isEmpty() && QFileInfo(found).canonicalFilePath() ==
                                                QFileInfo(program_).canonicalFilePath();
    QString command = CommandText(onPath ? QLatin1String(kConverter) : program_, CommandArguments(),
                                  SystemShell());
    // The note makes this text unfit to run, which is harmless to the page itself: a run takes
    // CommandArguments and not the text of this edit.
    if (!pastedFile_.isEmpty() && TableFileEdit->text() == pastedFile_)
        command = tr("貼上的列存在暫存檔，關閉視窗後即刪除，下列指令無法在別處重跑；"
                     "請先把這些列存成檔案：") +
                  command;
    TableCommandEdit->setText(command);
    // Shows the start of a command longer than the edit.
    TableCommandEdit->setCursorPosition(0);
    TableRunButton->setEnabled(!Running() && !TableFileEdit->text().isEmpty() &&
                               !TableOutputEdit->text().isEmpty());
}

void TablePage::TableOpenButtonClick() {
    Guarded([&] {
        QFileDialog dialog(this, tr("開啟表格或圖層檔"));
        dialog.setObjectName(QStringLiteral("TableOpenDialog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        // The filters only help to find a file; table or layer is decided later from the chosen
        // name.
        dialog.setNameFilters(
            {tr("表格 (*.csv *.txt *.tsv *.dat)"),
             tr("圖層 (*.shp *.gpkg *.geojson *.json *.kml *.dxf *.gml *.fgb *.sqlite)"),
             tr("所有檔案 (*)")});
        RememberDialogFolder(&dialog, QStringLiteral("table-open"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SetInput(dialog.selectedFiles().first());
    });
}

void TablePage::TableParamsButtonClick() {
    Guarded([&] {
        QFileDialog dialog(this, tr("選擇參數檔"));
        dialog.setObjectName(QStringLiteral("TableParamsDialog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        RememberDialogFolder(&dialog, QStringLiteral("table-params"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            UseTransformationFile(dialog.selectedFiles().first());
    });
}

void TablePage::TableSaveButtonClick() {
    Guarded([&] {
        QFileDialog dialog(this, tr("輸出檔"));
        dialog.setObjectName(QStringLiteral("TableSaveDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The page asks before replacing, once, when it runs.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // PastedRowsFolder looks up the same word under folders/, so the two must be changed
        // together.
        RememberDialogFolder(&dialog, QStringLiteral("table-save"));
        if (!TableOutputEdit->text().isEmpty()) dialog.selectFile(TableOutputEdit->text());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            TableOutputEdit->setText(dialog.selectedFiles().first());
            // setText sends no textEdited, so the choice is recorded by hand; otherwise the next
            // change of settings would write the default name over it.
            outputChosen_ = true;
            UpdateCommand();
        }
    });
}

void TablePage::TableRunButtonClick() {
    // Checks the paths, asks about an existing output, parses the arguments, connects the job's
    // reports to the page, then locks the page and starts the thread. A return or throw before
    // SetRunning leaves the controls usable.
    Guarded([&] {
        if (Running()) return;
        const QString input = TableFileEdit->text(), output = TableOutputEdit->text();
        if (input.isEmpty()) throw Error(tr("請先選擇要轉換的檔案").toStdString());
        if (output.isEmpty()) throw Error(tr("請先選擇輸出檔").toStdString());
        const QFileInfo in(input), out(output);
        // Canonical paths catch the same file reached by another spelling or a link. They are
        // empty for a file that does not exist, so both must exist before they are compared.
        if (out.exists() && in.exists() && in.canonicalFilePath() == out.canonicalFilePath())
            throw Error(tr("輸出檔 %1 就是輸入檔本身，請另選一個").arg(output).toStdString());
        if (out.exists()) {
            QMessageBox ask(QMessageBox::Question, QCoreApplication::applicationName(),
                            tr("輸出檔 %1 已存在，要取代它嗎？").arg(output),
                            QMessageBox::Ok | QMessageBox::Cancel, this);
            ask.setObjectName(QStringLiteral("TableReplaceQuestion"));
            // Enter or a hasty click on the default keeps the existing file.
            ask.setDefaultButton(QMessageBox::Cancel);
            if (ask.exec() != QMessageBox::Ok) return;
        }
        // Must come before SetRunning, since UpdateCommand does nothing during a run and the
        // command shown would stay out of date.
        UpdateCommand();
        // The options of the shown command, parsed as the command line parses them.
        std::vector<std::string> args;
        for (const QString& arg : CommandArguments()) args.push_back(arg.toStdString());
        TableMessages->clear();
        otherMessages_.clear();
        shownMessages_ = 0;
        cancelled_ = false;
        jobs::Options options;
        try {
            options = jobs::ParseOptions(args);
        } catch (const jobs::UsageError& e) {
            // Arguments that do not parse are shown as a run that ended with status 2. The message
            // is taken first, because the summary quotes the first entry of otherMessages_.
            jobs::JobMessage usage;
            usage.Kind = jobs::MessageKind::Usage;
            usage.Text = e.what();
            usage.Parts = e.Parts();
            TakeMessage(usage);
            RunFinished(2, {});
            return;
        }
        const bool layers = IsLayerInput();
        // A range of 0 to 0 turns the bar into a moving busy sign; RunFinished sets 0 to 100
        // again.
        TableProgress->setRange(0, layers ? 0 : 100);  // layers: busy, no count
        TableProgress->setValue(0);
        TableSummary->setText(tr("轉換中…"));

        // The job's thread posts what it reports to this page, in order: its messages (as many
        // as are shown; the rest are only counted), its progress and its end.
        auto job = std::make_shared<jobs::JobContext>();
        // Shared because the job's sink uses it after this function has returned, and atomic
        // because it is counted on the reporting side.
        auto messages = std::make_shared<std::atomic<qint64>>(0);
        job->Sink = [this, messages](const jobs::JobMessage& message) {
            const qint64 n = (*messages)++;
            QMetaObject::invokeMethod(
                this,
                [this, message, n] {
                    Guarded([&] {
                        // Message 10001 and later are not added to the list but still raise the
                        // count, from which RunFinished works out how many were left out.
                        if (n < kShownMessages) TakeMessage(message);
                        shownMessages_ = std::max(shownMessages_, n + 1);
                    });
                },
                Qt::QueuedConnection);
        };
        if (!layers)
            job->Progress = [this](uint64_t done, uint64_t total) {
                // Worked out on the job's thread, with just the number sent over: 512 of 2048
                // gives 25.
                const int percent = int(done * 100 / total);
                QMetaObject::invokeMethod(
                    this, [this, percent] { TableProgress->setValue(percent); },
                    Qt::QueuedConnection);
            };
        // RunFinished normally joins the thread already; a thread object that is still joinable
        // must not be assigned to.
        if (worker_.joinable()) worker_.join();
        Map->Clear();
        // The job gets a plain pointer, so the page must hold the places until the thread is
        // joined. They are replaced here, after the join above.
        places_ = layers ? nullptr : std::make_shared<jobs::ConvertedPlaces>(kMapPoints);
        job->Places = places_.get();
        // Set before SetRunning enables the cancel button, whose handler uses job_ unchecked once
        // a run is on.
        job_ = job;
        SetRunning(true);
        worker_ = std::thread([this, job, options = std::move(options)] {
            // Status 2 stands if RunJob throws. The exception must be caught here, since one that
            // leaves a thread's function ends the program.
            int status = 2;
            try {
                status = jobs::RunJob(options, *job);
            } catch (const std::exception& e) {
                job->Say(jobs::MessageKind::Error, e.what());
            }
            // Posted last. Qt delivers queued calls to one receiver in order, so RunFinished comes
            // after the messages the job posted before it.
            QMetaObject::invokeMethod(
                this,
                [this, status, counts = job->Counts] {
                    Guarded([&] { RunFinished(status, counts); });
                },
                Qt::QueuedConnection);
        });
    });
}

void TablePage::TableCancelButtonClick() {
    Guarded([&] {
        if (!Running()) return;
        // This only asks. The page stays locked until the job notices the flag and its end arrives
        // in RunFinished.
        cancelled_ = true;
        job_->Cancel = true;  // the job stops reading; its temporary output goes
    });
}

// The controls that define a run are locked while it goes on and given back as they were.
void TablePage::SetRunning(bool running) {
    running_ = running;
    TableCancelButton->setEnabled(running);
    if (running) {
        // The window asks before it closes on a run.
        window()->installEventFilter(this);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 TableFileEdit,          TableOpenButton,        TableDelimiterCombo,
                 TableHeaderCombo,       TableEncodingCombo,     TableFirstColumnCombo,
                 TableSecondColumnCombo, TableHeightColumnCombo, TableFromCombo,
                 TableToCombo,           TableTransformCombo,    TableParamsEdit,
                 TableParamsButton,      TableZoneColumnCombo,   TableAngleCombo,
                 TableLatFirstCheck,     TableAppendCheck,       TableOutputEncodingCombo,
                 TableFailedCombo,       TableOutputEdit,        TableSaveButton,
                 TableRunButton}) {
            // A control that is already disabled, such as the angle combo for a grid target, is
            // not noted and so is not wrongly enabled at the end.
            if (!w->isEnabled()) continue;
            w->setEnabled(false);
            locked_ << w;
        }
    } else {
        // The guarded pointers turn null if a control was deleted in the meantime.
        for (const QPointer<QWidget>& w : std::as_const(locked_))
            if (w) w->setEnabled(true);
        locked_.clear();
        TableRunButton->setEnabled(!TableFileEdit->text().isEmpty() &&
                                   !TableOutputEdit->text().isEmpty());
    }
}

bool TablePage::eventFilter(QObject* watched, QEvent* event) {
    // Acts on one case, the window's own close event during a run; other events take the usual
    // path.
    if (event->type() != QEvent::Close || watched != window() || !Running())
        return QWidget::eventFilter(watched, event);
    // Starts as true so that the window stays open if asking fails with an error.
    bool keepOpen = true;
    Guarded([&] { keepOpen = !AskToStopForClose(); });
    // By now the run has been stopped and its end shown, so the close event may go on to the
    // window.
    if (!keepOpen) return false;
    event->ignore();
    return true;
}

// Closing the window on a run: asked first, then the run ends as Cancel ends it.
bool TablePage::AskToStopForClose() {
    QMessageBox ask(QMessageBox::Question, QCoreApplication::applicationName(),
                    tr("轉換尚未結束。要取消轉換並關閉視窗嗎？原有的輸出檔保持原樣。"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    ask.setObjectName(QStringLiteral("TableCloseQuestion"));
    ask.setDefaultButton(QMessageBox::Cancel);
    if (ask.exec() != QMessageBox::Ok) return false;
    // The question runs its own event loop, in which the job may finish. job_ is then null, and
    // StopAndWait would use it.
    if (Running()) StopAndWait();
    return true;
}

// Cancels the run and waits for its end, which is shown before this returns.
void TablePage::StopAndWait() {
    cancelled_ = true;
    job_->Cancel = true;
    // The thread's last act is to post its end, so after the join everything it had to say is in
    // the queue.
    if (worker_.joinable()) worker_.join();
    // Delivers those queued calls now, RunFinished included. On return job_ is released and the
    // controls are unlocked.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// One message of the run, in the window's language: a failed row by its line (and field), a
// feature by its layer and FID, a warning, or one about the run as a whole.
void TablePage::TakeMessage(const jobs::JobMessage& message) {
    // The cases run from the whole run to the single place: no file, with or without translatable
    // parts, then a feature, a line and field, a line, and last the file as a whole. Messages
    // without a file are also kept in otherMessages_, where the summary finds the reason for a
    // failed run.
    const QString text = JobMessageText(message);
    const QString warning = message.Kind == jobs::MessageKind::Warning ? tr("警告: ") : QString();
    if (message.File.empty() && !message.Parts.empty()) {
        otherMessages_ << warning + text;
        ShowMessage(warning + text);
    } else if (message.File.empty()) {
        // As the command line says it, line by line.
        const QString said = QString::fromStdString(jobs::CommandLineText(message));
        for (const QString& line : said.split(u'\n', Qt::SkipEmptyParts)) {
            otherMessages_ << line;
            ShowMessage(line);
        }
    } else if (message.Fid) {
        // Passing the texts to arg() together matters: they are put in at once, so a %1 inside a
        // layer name or message is left alone.
        ShowMessage(tr("圖層 %1 圖徵 %2: %3")
                        .arg(QString::fromStdString(message.Layer), QString::number(*message.Fid),
                             warning + text));
    } else if (message.Line != 0 && message.Column != 0) {
        ShowMessage(tr("第 %1 行第 %2 欄: %3")
                        .arg(QString::number(message.Line), QString::number(message.Column),
                             warning + text));
    } else if (message.Line != 0) {
        ShowMessage(tr("第 %1 行: %2").arg(message.Line).arg(warning + text));
    } else {
        ShowMessage(warning + text);
    }
}

// Plain text, so that < or & in a field's value appears as written.
void TablePage::ShowMessage(const QString& text) { TableMessages->appendPlainText(text); }

void TablePage::RunFinished(int exitCode, const jobs::JobCounts& counts) {
    // Waits only briefly, as the thread posted this call as its last step. After a usage error no
    // thread was started and there is nothing to join.
    if (worker_.joinable()) worker_.join();
    job_.reset();
    // Before UpdateCommand below, which does nothing while a run is on.
    SetRunning(false);
    TableProgress->setRange(0, 100);
    // After a cancel the map stays empty, as it was cleared at the start.
    if (exitCode == jobs::kCancelledStatus) {
        TableProgress->setValue(0);
        TableSummary->setText(tr("已取消：原有的輸出檔保持原樣"));
    } else {
        // With status 2 the bar stays where the run broke off instead of claiming a complete pass.
        if (exitCode != 2) TableProgress->setValue(100);
        ShowSummary(exitCode, counts);
        ShowOnMap(exitCode, counts);
    }
    // With 10250 messages, 10000 are listed and this line counts the other 250.
    if (shownMessages_ > kShownMessages)
        TableMessages->appendPlainText(
            tr("… 另有 %1 則訊息未列出").arg(shownMessages_ - kShownMessages));
    UpdateCommand();  // an output that now exists asks before it is replaced
    AnnounceResult(TableSummary);
    // Sent last, so that a receiver finds the summary, map and command up to date.
    emit RunEnded();
}

// The one line above the messages: rows converted and failed, and the exit status.
void TablePage::ShowSummary(int exitCode, const jobs::JobCounts& counts) {
    QString summary;
    // Status 2 means that nothing was converted, so the first message about the run takes the
    // place of the counts.
    if (exitCode == 2) {
        summary = tr("未轉換 (結束狀態 2)：") +
                  (otherMessages_.isEmpty() ? QString() : otherMessages_.first());
        TableSummary->setText(summary);
        return;
    }
    const auto failed = qint64(counts.Failed), warnings = qint64(counts.Warnings);
    if (!IsLayerInput()) {
        summary = tr("%n 列已轉換", nullptr, int(counts.Converted)) +
                  tr("，%n 列失敗", nullptr, int(failed));
    } else {
        // A layer run gives no count of converted features here, so it reports failures or plain
        // success.
        summary = failed ? tr("%n 個圖徵失敗", nullptr, int(failed)) : tr("圖層已轉換");
    }
    if (warnings) summary += tr("，%n 則警告", nullptr, int(warnings));
    summary += tr("，結束狀態 %1").arg(exitCode);
    TableSummary->setText(summary);
}

// The run's points on the map, in the target's coordinates.
void TablePage::ShowOnMap(int exitCode, const jobs::JobCounts& counts) {
    // Nothing was converted, so the map stays as cleared at the start.
    if (exitCode == 2) return;
    if (IsLayerInput()) return Map->ShowLayerRun(counts.Failed);
    const std::optional<EpsgSystem> to =
        FindEpsgSystem(TableToCombo->currentData().toString().toStdString());
    // The target combo was locked during the run and is read before the user can change it, so it
    // still names the run's target.
    if (!to || !places_) return;
    const Crs target{to->Datum, to->Form, to->CentralMeridian};
    // The base conversion starts at WGS84 because it serves the coastline; the run's points are in
    // the target's datum already.
    Map->ShowRun(*places_, counts.Failed, target, ParameterBarConversion(Datum::Wgs84, to->Datum));
}

// Gives the spread of the input in kilometres, or 0 when it cannot be told. `basis` may be null;
// it is left untouched when the function returns before measuring.
double TablePage::InputExtentKm(QString* basis) const {
    // A run's points are preferred, as they cover the file and not just its first rows.
    // InputChanged clears the map, so they do not belong to an earlier input.
    if (!Map->PointsBox().Empty) {
        if (basis) *basis = tr("上次轉換的點");
        return Map->PointsBox().DiagonalKm();
    }
    const std::optional<EpsgSystem> from =
        FindEpsgSystem(TableFromCombo->currentData().toString().toStdString());
    if (IsLayerInput() || !from || model_->rowCount() == 0) return 0;
    // The preview's rows, as longitude and latitude through the engine.
    const bool grid = from->Form == Form::Tm2;
    // The same datum on both sides: this undoes the grid and applies no shift, which is close
    // enough for a spread.
    Conversion toDegrees = ConversionBetween(from->Datum, grid, from->Datum, false);
    toDegrees.Source.CentralMeridian = from->CentralMeridian;
    const Transformer transformer(toDegrees);
    const int first = TableFirstColumnCombo->currentData().toInt(),
              second = TableSecondColumnCombo->currentData().toInt();
    const bool swapped = !grid && TableLatFirstCheck->isChecked();
    LonLatBox box;
    for (int r = 0; r < model_->rowCount(); ++r) {
        bool okA = false, okB = false;
        const double a = model_->index(r, first).data().toString().trimmed().toDouble(&okA);
        const double b = model_->index(r, second).data().toString().trimmed().toDouble(&okB);
        // A field that is not a plain decimal number, such as 121°30′ or an empty cell, leaves its
        // row out of the box.
        if (!okA || !okB) continue;
        if (!grid) {
            // The box wants longitude first: a latitude-first row 23.5, 121 goes in as 121, 23.5.
            box.Add(swapped ? b : a, swapped ? a : b);
            continue;
        }
        try {
            // A grid position that the engine refuses is skipped, and the remaining rows still
            // give a measure.
            const TransformedPoint p = transformer.Point(a, b, 0);
            box.Add(static_cast<double>(p.First), static_cast<double>(p.Second));
        } catch (const Error&) {
        }
    }
    if (basis) *basis = tr("預覽的前 %1 列").arg(model_->rowCount());
    return box.DiagonalKm();
}

void TablePage::PasteRows() {
    Guarded([&] {
        if (Running()) return;  // the run's input stays
        const QString text = QApplication::clipboard()->text();
        // A blank clipboard leaves the present input alone.
        if (text.trimmed().isEmpty()) return;
        // Made at the first paste and kept for later ones; the folder and its files are deleted
        // with the QTemporaryDir.
        if (!pasteDir_ || !pasteDir_->isValid()) pasteDir_ = std::make_unique<QTemporaryDir>();
        if (!pasteDir_->isValid()) throw Error(tr("無法為貼上的列建立暫存資料夾").toStdString());
        // A new name for each paste: a run may still read the last one.
        static int pasted = 0;
        // Stored before SetInput, because SettingsChanged and UpdateCommand compare the input with
        // it to recognise pasted rows.
        pastedFile_ = pasteDir_->filePath(QStringLiteral("pasted%1.txt").arg(++pasted));
        QFile file(pastedFile_);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            throw Error(tr("無法把貼上的列寫入 %1").arg(pastedFile_).toStdString());
        // Closing flushes the rows to disk, where Preview opens the file by name.
        file.close();
        outputChosen_ = false;
        SetInput(pastedFile_);
    });
}

void TablePage::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Without acceptance here Qt offers no drop. The first of several files is the one that
    // counts, so it must be local.
    if (!Running() && !urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void TablePage::dropEvent(QDropEvent* event) {
    Guarded([&] {
        const QList<QUrl> urls = event->mimeData()->urls();
        // Tested again because the drop has to stand on its own: a run would read an input other
        // than the one shown.
        if (Running() || urls.isEmpty() || !urls.first().isLocalFile()) return;
        event->acceptProposedAction();
        outputChosen_ = false;
        SetInput(urls.first().toLocalFile());
    });
}
