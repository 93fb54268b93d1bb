/*
 * Builds the main window: a bar of four conversion parameters above a set of tabbed pages, with an
 * About page that also holds the language choice. The bar's edits write to the shared
 * ConversionParameters as their text changes. The table page is told of changes to the three shift
 * values by a second connection on the same signal, and Qt calls slots in the order they were
 * connected, so the bar has to be set up first. The pages must exist before the tab row is made
 * from them and before the About page is filled. The fit page reaches the table page through two
 * callbacks set here.
 */
#include "app/Unit1.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/form_builders.h"
#include "app/language.h"
#include "app/link_label.h"
#include "app/locale_separator.h"
#include "app/multi_row_tabs.h"
#include "app/shift_set_menu.h"
#include "geodesy/bounds.h"
#include "geodesy/ellipsoid.h"
#include "pages/batch.h"
#include "pages/fit_sheet.h"
#include "pages/table_sheet.h"

using namespace kestrome;

TForm1* Form1 = nullptr;

// The logo and icon live in the kestrome_gui library's resources; a static library needs them
// registered explicitly.
static void InitKestromeResources() { Q_INIT_RESOURCE(kestrome); }

namespace {

const char* const kWebPage = "https://www.example.org/kestrome";
// Label19's caption spells out the same address, so the two change together.
const char* const kMailAddress = "mailto:kestrome@example.org";

// Parses a parameter bar text and stores it when it lies within the parameter's bounds; on an
// error the field keeps its value.
void StoreParameter(const QLineEdit* edit, double& field, Parameter parameter) {
    // The edits call this at each change of text, not when typing ends: entering -752 passes
    // through -7 and -75, and each value within the bounds is stored at once.
    field = CheckedParameter(parameter, NarrowToDouble(ReadNumber(edit->text())));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    // The first window keeps the global pointer; a further one leaves it alone, and the destructor
    // clears it only for the window it points to.
    if (!Form1) Form1 = this;
    // Has to come before the first use of a ":/kestrome/" path, here the window icon and later the
    // logo; an unregistered path would give an empty picture.
    InitKestromeResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrome    V1.6   2008.2.25"));
    setWindowIcon(QIcon(QStringLiteral(":/kestrome/kestrome.png")));
    move(191, 227);
    resize(871, 509);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    SetupParameterBar();
    layout->addWidget(GroupBox13);

    SetupPages();
    // Takes the finished tab widget, so it follows SetupPages. The layout then stacks the bar, the
    // tab row and the pages, and the stretch of 1 gives the spare height to the pages.
    auto* tabs = new MultiRowTabs(PageControl1, this);
    tabs->setObjectName(QStringLiteral("PageControl1Tabs"));
    layout->addWidget(tabs);
    layout->addWidget(PageControl1, 1);

    SetupSinglePointPages();
    SetupBatchPages();
    SetupAboutPage();
    // After the bar's own handlers, which store the values the page's command reads.
    for (QLineEdit* edit : {LabeledEdit2, LabeledEdit3, LabeledEdit4})
        connect(edit, &QLineEdit::textChanged, TableSheet, &TablePage::ParametersChanged);

    // A QTabWidget shows its first tab by default; this opens the window on the About page
    // instead.
    PageControl1->setCurrentWidget(TabSheet9);
    AddDesktopHabits();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::SetupParameterBar() {
    GroupBox13 = new QGroupBox(QStringLiteral("參數設定"), this);
    GroupBox13->setObjectName(QStringLiteral("GroupBox13"));
    GroupBox13->setFixedHeight(65);

    // The two member pointers let one loop create the four edits, store each in its own field and
    // connect each to its own handler.
    struct Row {
        const char* name;
        int left;
        const char* caption;
        const char* text;
        QLineEdit* TForm1::*member;
        void (TForm1::*handler)();
    };
    // The default texts are set before any handler is connected, so they are never stored.
    // Changing one here means changing the default in ConversionParameters too, or the bar would
    // show a value that is not in use.
    const Row rows[] = {
        {"LabeledEdit1", 16, "中央經線(台灣:121  澎金馬119)", "121.0", &TForm1::LabeledEdit1,
         &TForm1::LabeledEdit1Change},
        {"LabeledEdit2", 264, "67與84之三參數 dX", "-752", &TForm1::LabeledEdit2,
         &TForm1::LabeledEdit2Change},
        {"LabeledEdit3", 448, "67與84之三參數 dY", "-358", &TForm1::LabeledEdit3,
         &TForm1::LabeledEdit3Change},
        {"LabeledEdit4", 633, "67與84之三參數 dZ", "-179", &TForm1::LabeledEdit4,
         &TForm1::LabeledEdit4Change},
    };
    const QFont labelFont = MingFontPoints(8);
    for (const Row& row : rows) {
        QLineEdit* edit =
            PlaceEdit(GroupBox13, row.name, QString::fromUtf8(row.text), row.left, 32, 153, 21);
        QLabel* label = PlaceLabel(GroupBox13, (std::string(row.name) + "Label").c_str(),
                                   QString::fromUtf8(row.caption), row.left, 0, labelFont);
        // The label is placed at the top first because its height depends on the font. It then
        // moves so that its bottom lies 3 pixels above the edit: a height of 12 gives a top of 17.
        label->move(row.left, 32 - 3 - label->height());
        label->setBuddy(edit);
        // The handlers read the edit through this member, so it is set before the signal is
        // connected.
        this->*row.member = edit;
        // Connected after the default text is set: the defaults equal the parameters'.
        connect(edit, &QLineEdit::textChanged, this, row.handler);
    }
    // Called after the loop, when all four members point to their edits.
    InstallShiftSetMenu(this);
}

void TForm1::SetupPages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    struct Page {
        QWidget* TForm1::*member;
        const char* name;
        const char* caption;
    };
    // The order of the rows is the order of the tabs and does not follow the numbers in the names.
    // Captions are UTF-8, while the object names must stay within Latin-1.
    const Page pages[] = {
        {&TForm1::TabSheet1, "TabSheet1", "單筆WGS84轉GRS67"},
        {&TForm1::TabSheet10, "TabSheet10", "單筆 WGS84 轉TWD97"},
        {&TForm1::TabSheet3, "TabSheet3", "單筆GRS67轉WGS84"},
        {&TForm1::TabSheet5, "TabSheet5", "單筆GRS67 轉 TWD97"},
        {&TForm1::TabSheet7, "TabSheet7", "單筆 TWD97 轉 GRS67"},
        {&TForm1::TabSheet12, "TabSheet12", "單筆TWD97轉WGS84"},
        {&TForm1::TabSheet2, "TabSheet2", "批次WGS84轉GRS67"},
        {&TForm1::TabSheet11, "TabSheet11", "批次 WGS84 轉TWD97"},
        {&TForm1::TabSheet4, "TabSheet4", "批次GRS67轉WGS84"},
        {&TForm1::TabSheet6, "TabSheet6", "批次GRS67轉TWD97"},
        {&TForm1::TabSheet8, "TabSheet8", "批次 TWD97 轉 GRS67"},
        {&TForm1::TabSheet13, "TabSheet13", "批次TWD97轉WGS84"},
        {&TForm1::TabSheet9, "TabSheet9", "關於"},
    };
    for (const Page& page : pages) {
        // Created without a parent: addTab hands the sheet to the tab widget, which deletes it
        // with the window. The table and fit pages below are owned the same way.
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(page.name));
        PageControl1->addTab(sheet, QString::fromUtf8(page.caption));
        this->*page.member = sheet;
    }
    TableSheet = new TablePage;
    PageControl1->addTab(TableSheet, QStringLiteral("表格與圖層"));
    FitPage = new FitSheet;
    PageControl1->addTab(FitPage, QStringLiteral("共同點擬合"));
    // A fitted transformation becomes the table page's, and that page is shown.
    FitPage->SetTransformationUser([this](const QString& paramsPath) {
        // The file is loaded before the page is switched, so if loading throws, the fit page stays
        // in view.
        TableSheet->UseTransformationFile(paramsPath);
        PageControl1->setCurrentWidget(TableSheet);
    });
    // The extent is asked for each time the fit page calls this, not copied now, so it follows the
    // table page's input. `basis` is passed on for the table page to fill in.
    FitPage->SetInputExtent([this](QString& basis) { return TableSheet->InputExtentKm(&basis); });
}

void TForm1::SetupAboutPage() {
    QWidget* page = TabSheet9;
    const QFont font = MingFont(16);

    Label17 = PlaceLabel(page, "Label17", QStringLiteral("Kestrome v1.6"), 152, 56, MingFont(37));
    Label17->resize(334, 37);

    Image1 = new QLabel(page);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(24, 48, 113, 121);
    // Scaled to fit inside the label with its proportions kept, so one side may come out shorter:
    // a square picture would become 113 by 113.
    Image1->setPixmap(QPixmap(QStringLiteral(":/kestrome/logo.jpg"))
                          .scaled(113, 121, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    Memo3 = new QPlainTextEdit(page);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setGeometry(288, 120, 273, 137);
    // The last three values repeat the default texts of the parameter bar and are described as the
    // defaults, so they have to change with them.
    Memo3->setPlainText(
        QStringLiteral("V1.2(含)以前之67與84坐標轉換，\n"
                       "採用1990年一所大學衛星測量中心\n"
                       "所提出之三參數轉換：\n"
                       "   dX=-764.558;\n"
                       "   dY=-361.229;\n"
                       "   dZ=-178.374;\n"
                       "V1.3起改為下列三參數(即預設值)：\n"
                       "  dX=-752;\n"
                       "  dY=-358;\n"
                       "  dZ=-179;"));

    // Makes one clickable line of text. `handler` is a member of this window, called on each
    // click.
    auto link = [&](const char* name, const QString& caption, int top, int width,
                    void (TForm1::*handler)()) {
        auto* label = new LinkLabel(caption, page);
        label->setObjectName(QString::fromLatin1(name));
        QFont linkFont = font;
        linkFont.setUnderline(true);
        label->setFont(linkFont);
        label->setStyleSheet(QStringLiteral("color: blue;"));
        label->setCursor(Qt::PointingHandCursor);
        // `width` is a minimum: a caption that needs more room in the font in use widens the label
        // instead of being cut off. The size hint depends on the font, so the font is set first.
        label->setGeometry(32, top, qMax(width, label->sizeHint().width()), 16);
        connect(label, &LinkLabel::clicked, this, handler);
        return label;
    };
    Label18 =
        link("Label18", QStringLiteral("Kestrome 開發小組 開發"), 264, 260, &TForm1::Label18Click);
    Label19 =
        link("Label19", QStringLiteral("程式撰寫 Kestrome 程式組  Email:kestrome@example.org"), 288,
             338, &TForm1::Label19Click);

    Label20 = PlaceLabel(page, "Label20",
                         QStringLiteral("本程式免費提供學術研究使用，請勿作為商業用途。"), 152, 325,
                         font);
    // The same rule as for the links: at least the fixed width, more when the text needs it.
    Label20->resize(qMax(340, Label20->width()), 16);
    Label80 = PlaceLabel(page, "Label80",
                         QStringLiteral("以本程式之成果發表學術論文時，請註明使用 Kestrome 轉換。"),
                         152, 349, font);
    Label80->resize(qMax(460, Label80->width()), 16);

    // The language: the translations are installed before the window is built, so a choice
    // here is kept and shown from the next start.
    auto* languageLabel = new QLabel(tr("語言 (&L):"), page);
    languageLabel->setObjectName(QStringLiteral("LanguageLabel"));
    languageLabel->setGeometry(600, 16, 160, 18);
    LanguageCombo = new QComboBox(page);
    LanguageCombo->setObjectName(QStringLiteral("LanguageCombo"));
    // Each item carries its language code as data, and the handler below looks the language up
    // from that. A new item needs a code that LanguageNamed knows, since its result is
    // dereferenced directly.
    LanguageCombo->addItem(QStringLiteral("中文 (繁體)"),
                           LanguageCode(Language::TraditionalChinese));
    LanguageCombo->addItem(QStringLiteral("English"), LanguageCode(Language::English));
    // The indices follow the order of the two addItem calls. A saved language other than English
    // selects the first item.
    LanguageCombo->setCurrentIndex(SavedLanguage() == Language::English ? 1 : 0);
    LanguageCombo->setGeometry(600, 36, 160, 24);
    languageLabel->setBuddy(LanguageCombo);
    LanguageNote = new QLabel(page);
    LanguageNote->setObjectName(QStringLiteral("LanguageNote"));
    LanguageNote->setWordWrap(true);
    LanguageNote->setGeometry(600, 64, 200, 36);
    // `activated` comes only from a choice by the user, so setting the index from code saves
    // nothing. It also comes when the item already shown is chosen again.
    connect(LanguageCombo, &QComboBox::activated, this, [this] {
        Guarded([&] {
            // Saving comes first: if it throws, the note about the next start is not shown.
            SaveLanguage(*LanguageNamed(LanguageCombo->currentData().toString()));
            LanguageNote->setText(tr("下次開啟視窗時生效"));
        });
    });
}

// Stores the central meridian only; unlike the three shift edits, this one has no connection to
// the table page's ParametersChanged.
void TForm1::LabeledEdit1Change() {
    Guarded([&] {
        StoreParameter(LabeledEdit1, ConversionParameters.CentralMeridian,
                       Parameter::CentralMeridian);
    });
}
// This and the next two handlers each store one component of the shift, so while a new set is
// typed in, the parameters hold a mix of old and new components until the last edit is done.
void TForm1::LabeledEdit2Change() {
    Guarded([&] { StoreParameter(LabeledEdit2, ConversionParameters.DX, Parameter::DX); });
}
void TForm1::LabeledEdit3Change() {
    Guarded([&] { StoreParameter(LabeledEdit3, ConversionParameters.DY, Parameter::DY); });
}
void TForm1::LabeledEdit4Change() {
    Guarded([&] { StoreParameter(LabeledEdit4, ConversionParameters.DZ, Parameter::DZ); });
}

// Opening a link is best effort: a desktop without a browser or mail program shows nothing.
void TForm1::Label18Click() {
    Guarded([&] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebPage))); });
}
void TForm1::Label19Click() {
    Guarded([&] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMailAddress))); });
}
