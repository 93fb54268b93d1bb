/*
 * Fits a coordinate transformation to common points taken from a file, a drop or the clipboard,
 * then shows its parameters, residuals and an arrow plot. Taking input only stores a file name or
 * the pasted text; RunClick reads and fits it, stores the outcome in fit_ and has ShowFit fill the
 * tables, the plot and the summary. Unchecking a residual row puts that point's name in leftOut_,
 * which takes effect at the next run. Saving and handing on to the table page both need a usable
 * fit_ and pass through ConfirmDoubtfulFit, and handing on also needs a saved file. ClearFit
 * empties the results whenever the input is taken anew or a run begins.
 */
#include "pages/fit_sheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "adjust/common_points.h"
#include "app/error_report.h"
#include "app/file_drop.h"
#include "app/form_builders.h"
#include "app/window_settings.h"
#include "geodesy/ellipsoid.h"
#include "pages/table_map.h"
#include "text/atomic_output.h"
#include "text/number_text.h"
#include "text/text_encoding.h"

namespace kestrome {
namespace {

// The residual table sorts by number, not by the text shown.
constexpr int kSortRole = Qt::UserRole + 1;
// The point's name on the check item of its residual row.
constexpr int kNameRole = Qt::UserRole + 2;
// An outlier: its leave-one-out residual is longer than this many times the residuals' RMS.
constexpr double kOutlierFactor = 3;

// The order of the model box. The order can change freely, because RunClick reads the model's name
// from the item's data and not from its index.
const Model kModels[] = {Model::Shift3, Model::Helmert7, Model::Plane4, Model::Affine6};

// Translated where shown (FitSheet::tr).
const char* ModelCaption(Model model) {
    // QT_TRANSLATE_NOOP only marks the text for translation and returns it unchanged. Its context
    // has to stay the class name that FitSheet::tr looks under, or the captions would show
    // untranslated.
    switch (model) {
        case Model::Shift3:
            return QT_TRANSLATE_NOOP("kestrome::FitSheet",
                                     "shift3：地心平移 dX dY dZ（同參數設定）");
        case Model::Helmert7:
            return QT_TRANSLATE_NOOP("kestrome::FitSheet", "helmert7：七參數，坐標框架旋轉");
        case Model::Plane4:
            return QT_TRANSLATE_NOOP("kestrome::FitSheet", "plane4：TM2 平面上的相似轉換");
        case Model::Affine6:
            return QT_TRANSLATE_NOOP("kestrome::FitSheet", "affine6：TM2 平面上的仿射轉換");
    }
    return "";
}

// For metres, the default four decimals show a tenth of a millimetre.
QString Fixed(double v, int decimals = 4) { return QString::number(v, 'f', decimals); }

QStandardItem* TextItem(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// Keeps the number beside its text, since as text "10.0000" would sort before "9.0000".
QStandardItem* NumberItem(const QString& text, double sortValue) {
    QStandardItem* item = TextItem(text);
    item->setData(sortValue, kSortRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// 1, 2 or 5 times a power of ten, at most `limit`.
double RoundDown125(double limit) {
    // Written as !(limit > 0) so that NaN is caught along with zero and negative values. None of
    // these, nor infinity, has a usable logarithm for the next line.
    if (!(limit > 0) || !std::isfinite(limit)) return 1;
    // For a limit of 37 the power is 10: 50 is too long, 20 fits, so 20 is returned. For 0.7 the
    // power is 0.1 and the result 0.5.
    const double power = std::pow(10.0, std::floor(std::log10(limit)));
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= limit) return step * power;
    // Reached only if rounding in log10 or pow leaves the power itself just above the limit.
    return power;
}

// The scale bar's lengths are round, so the text is short: 5000 gives "5 km", 0.2 gives "20 cm"
// and 0.005 gives "5 mm".
QString Distance(double metres) {
    if (metres >= 1000) return QStringLiteral("%1 km").arg(metres / 1000);
    if (metres >= 1) return QStringLiteral("%1 m").arg(metres);
    if (metres >= 0.01) return QStringLiteral("%1 cm").arg(metres * 100);
    return QStringLiteral("%1 mm").arg(metres * 1000);
}

QTableView* MakeView(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves on to the next control of the page instead of stepping through the cells.
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

QFileDialog* MakeDialog(QWidget* parent, const char* name, const QString& title,
                        QFileDialog::AcceptMode mode, const QStringList& filters,
                        const QString& folderKey) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    // Opening needs a file that exists; saving must also accept a name that does not exist yet.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    RememberDialogFolder(dialog, folderKey);
    return dialog;
}

}  // namespace

// ---- FitPlot ------------------------------------------------------------------------------

FitPlot::FitPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FitPlot"));
    setMinimumSize(200, 160);
    // Lets the plot take the focus by Tab as well as by click, without which keyPressEvent would
    // get no zoom keys.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("殘差圖"));
    setToolTip(
        tr("共同點在 TWD97 TM2 平面上的位置，殘差以箭頭表示，依標示的倍數放大；離群點為紅色。"
           "滑鼠滾輪或 +/-：縮放；按兩下：顯示全部。"));
    Describe();
}

// Shared with ShowFit, so that an outlier has the same red in the residual table as in the plot.
const QColor& FitPlot::OutlierColour() {
    static const QColor colour(200, 0, 0);
    return colour;
}

// Replaces the points and goes back to the view that shows them all. Everything derived from the
// points, namely centre, extent, exaggeration and description, is set here, so points_ should not
// be changed elsewhere without it.
void FitPlot::SetPoints(std::vector<Point> points) {
    points_ = std::move(points);
    zoom_ = 1;
    // Starting from the infinities lets the first point set both ends of each range. With no
    // points they stay infinite and their mean would be NaN, hence the separate empty case below.
    double minE = INFINITY, maxE = -INFINITY, minN = INFINITY, maxN = -INFINITY, longest = 0;
    for (const Point& p : points_) {
        minE = std::min(minE, p.E), maxE = std::max(maxE, p.E);
        minN = std::min(minN, p.N), maxN = std::max(maxN, p.N);
        longest = std::max(longest, std::hypot(p.DE, p.DN));
    }
    if (points_.empty()) {
        centreE_ = centreN_ = 0;
        extent_ = 1;
        exaggeration_ = 1;
    } else {
        centreE_ = (minE + maxE) / 2;
        centreN_ = (minN + maxN) / 2;
        // At least 100 m, so that a single point, or points at one place, do not give an extent of
        // zero and a division by zero in ToWidget.
        const double span = std::max({maxE - minE, maxN - minN, 100.0});
        // The extra quarter leaves a margin of a tenth of the view on either side. For the arrows,
        // a span of 20000 m and a longest residual of 0.03 m allow a factor of 66667, rounded down
        // to 50000, which draws that residual 1500 m long.
        extent_ = span * 1.25;
        // The longest arrow about a tenth of the span, at a round factor.
        exaggeration_ = longest > 0 ? std::max(1.0, RoundDown125(span / 10 / longest)) : 1;
    }
    // Has to follow the new exaggeration, which the description quotes.
    Describe();
    update();
}

// At zoom 1 the extent fills the shorter side of the widget, and both axes share the scale so that
// directions stay true. An extent of 25000 m on 400 pixels gives 62.5 m per pixel, and zoom 2
// halves that. The lower limit of one pixel guards the division while the widget has no size.
double FitPlot::MetresPerPixel() const {
    const int side = std::max(1, std::min(width(), height()));
    return extent_ / side / zoom_;
}

// Northing is subtracted because widget y grows downwards while north is up.
QPointF FitPlot::ToWidget(double e, double n) const {
    const double mpp = MetresPerPixel();
    return {width() / 2.0 + (e - centreE_) / mpp, height() / 2.0 - (n - centreN_) / mpp};
}

// The longest round length that fits in a quarter of the width. At 62.5 m per pixel and 400 pixels
// the limit is 6250 m, so the bar stands for 5000 m and is 80 pixels long.
double FitPlot::ScaleBarMetres() const { return RoundDown125(MetresPerPixel() * width() / 4); }

QString FitPlot::ScaleBarText() const { return Distance(ScaleBarMetres()); }

void FitPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor normal(0, 70, 200);
    for (const Point& p : points_) {
        const QColor colour = p.Outlier ? OutlierColour() : normal;
        const QPointF at = ToWidget(p.E, p.N);
        // Only the residual is magnified, not the position: the arrow starts at the point's true
        // place and its tip lies exaggeration_ times too far along the residual.
        const QPointF tip = ToWidget(p.E + p.DE * exaggeration_, p.N + p.DN * exaggeration_);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(colour);
        painter.drawEllipse(at, 3, 3);
        painter.drawLine(at, tip);
        // Runs from the tip back to the point, because setLength and setAngle keep a line's first
        // end fixed and the strokes of the head must stay attached to the tip.
        const QLineF shaft(tip, at);
        if (shaft.length() > 4) {
            // The head: two strokes back from the tip at 25 degrees.
            for (const double turn : {25.0, -25.0}) {
                QLineF head = shaft;
                // Half the shaft at most, so a shaft of 10 pixels gets strokes of 5; from 16
                // pixels on they stay at 8.
                head.setLength(std::min(8.0, shaft.length() / 2));
                head.setAngle(shaft.angle() + turn);
                painter.drawLine(head);
            }
        }
        painter.setPen(Qt::darkGray);
        painter.drawText(at + QPointF(5, -5), p.Name);
    }

    painter.setPen(Qt::black);
    const QFontMetrics metrics = painter.fontMetrics();
    // drawText takes the baseline, so the ascent is added to keep the text's top 8 pixels below
    // the edge.
    painter.drawText(QPointF(8, 8 + metrics.ascent()), tr("箭頭：殘差 × %1").arg(exaggeration_));
    // The scale bar, bottom left, in plane metres.
    const double barPixels = ScaleBarMetres() / MetresPerPixel();
    const double y = height() - 12.0;
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(10, y), QPointF(10 + barPixels, y));
    painter.drawLine(QPointF(10, y - 4), QPointF(10, y + 4));
    painter.drawLine(QPointF(10 + barPixels, y - 4), QPointF(10 + barPixels, y + 4));
    painter.drawText(QPointF(14 + barPixels, y + metrics.ascent() / 2.0), ScaleBarText());
    if (hasFocus()) {
        // Drawn here rather than by the style, some of which show focus only after a Tab.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // Moved in by one pixel, as half of the two-pixel pen lies outside the rectangle and would
        // be cut off at the widget's edge.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// Finds the plane point under `at` with the old scale, then moves the centre so that the new scale
// puts it back there. Example: 100 pixels right of the middle at 62.5 m per pixel is 6250 m east
// of the centre; a factor of 1.25 makes that 5000 m, so the centre moves 1250 m east.
void FitPlot::ZoomAbout(QPointF at, double factor) {
    const double mpp = MetresPerPixel();
    const double e = centreE_ + (at.x() - width() / 2.0) * mpp;
    const double n = centreN_ - (at.y() - height() / 2.0) * mpp;
    // Must come after e and n are computed, since MetresPerPixel depends on zoom_. Once a limit is
    // reached the scale no longer changes, and so the centre stays put too.
    zoom_ = std::clamp(zoom_ * factor, 0.1, 1e5);
    const double after = MetresPerPixel();
    centreE_ = e - (at.x() - width() / 2.0) * after;
    centreN_ = n + (at.y() - height() / 2.0) * after;
    update();
}

void FitPlot::wheelEvent(QWheelEvent* event) {
    // One notch of a common wheel reports 120. Finer devices send parts of it: 60 is half a step
    // and zooms by about 1.118, so two such events equal one notch.
    const double steps = event->angleDelta().y() / 120.0;
    // A purely horizontal scroll is left for the parent widget.
    if (steps == 0) return event->ignore();
    // About the pointer: the plane point under it stays there.
    ZoomAbout(event->position(), std::pow(1.25, steps));
    event->accept();
}

// The keyboard's zoom, about the centre: + (or =, its unshifted key) in, - out.
void FitPlot::keyPressEvent(QKeyEvent* event) {
    // Zooming about the middle leaves the centre of the view where it is.
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomAbout(centre, 1.25);
            break;
        case Qt::Key_Minus:
            // The exact inverse of the step in, so that + followed by - restores the scale unless
            // a zoom limit intervened.
            ZoomAbout(centre, 1 / 1.25);
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    event->accept();
}

// The focus frame is drawn by paintEvent.
void FitPlot::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}
void FitPlot::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// SetPoints takes its argument by value, so the points move out into the parameter and back again
// without a copy or a self-move. What this achieves is the reset of zoom and centre.
void FitPlot::mouseDoubleClickEvent(QMouseEvent*) { SetPoints(std::move(points_)); }

// Gives screen readers what the drawing shows by colour and length: the number of points, the
// magnification and the outliers' names.
void FitPlot::Describe() {
    if (points_.empty()) {
        setAccessibleDescription(tr("尚未擬合。"));
        return;
    }
    QString text = tr("%1 點，箭頭為殘差的 %2 倍。").arg(points_.size()).arg(exaggeration_);
    for (const Point& p : points_)
        if (p.Outlier) text += tr("離群點：%1。").arg(p.Name);
    setAccessibleDescription(text);
}

// ---- FitSheet -----------------------------------------------------------------------------

FitSheet::FitSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FitSheet"));

    auto* fileLabel = new QLabel(QStringLiteral("共同點檔案 (&F):"), this);
    FitFileEdit = new QLineEdit(this);
    FitFileEdit->setObjectName(QStringLiteral("FitFileEdit"));
    FitFileEdit->setToolTip(
        tr("共同點檔案：每行一點，依序為點名、TWD67 E N、TWD97 E N（或經度、緯度），以空白、"
           "Tab 或逗號分隔；# 之後為註解。檔案可拖放到本頁，從試算表複製的列可按 Ctrl+V 貼上。"));
    fileLabel->setBuddy(FitFileEdit);
    FitOpenButton = new QPushButton(QStringLiteral("開啟 (&O)…"), this);
    FitOpenButton->setObjectName(QStringLiteral("FitOpenButton"));
    FitOpenButton->setToolTip(tr("選擇共同點檔案"));

    auto* inputLabel = new QLabel(QStringLiteral("坐標 (&C):"), this);
    FitInputCombo = new QComboBox(this);
    FitInputCombo->setObjectName(QStringLiteral("FitInputCombo"));
    // RunClick tells the two formats apart by index, with 1 for longitude and latitude, so the
    // order of these items matters.
    FitInputCombo->addItem(tr("TM2 E N（參數設定的中央經線）"));
    FitInputCombo->addItem(tr("經度 緯度（度）"));
    FitInputCombo->setToolTip(tr("檔案中的坐標：參數設定之中央經線的 TM2 坐標，或經緯度"));
    inputLabel->setBuddy(FitInputCombo);

    auto* modelLabel = new QLabel(QStringLiteral("模型 (&M):"), this);
    FitModelCombo = new QComboBox(this);
    FitModelCombo->setObjectName(QStringLiteral("FitModelCombo"));
    // The untranslated model name is stored as the item's data; RunClick parses that, which keeps
    // it independent of the caption's language.
    for (const Model model : kModels)
        FitModelCombo->addItem(tr(ModelCaption(model)), QString::fromLatin1(ModelName(model)));
    FitModelCombo->setToolTip(
        tr("shift3 與 helmert7 取代兩坐標框架間的轉換；plane4 與 affine6 在 TM2 平面上轉換"));
    modelLabel->setBuddy(FitModelCombo);
    // The long captions must not make the page, and so the window, wider than its first size.
    for (QComboBox* combo : {FitInputCombo, FitModelCombo}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(16);
    }
    FitRunButton = new QPushButton(QStringLiteral("擬合 (&R)"), this);
    FitRunButton->setObjectName(QStringLiteral("FitRunButton"));
    FitRunButton->setToolTip(tr("以共同點擬合模型 (Ctrl+Return)"));
    FitRunButton->setDefault(true);

    FitSummaryLabel = new QLabel(this);
    FitSummaryLabel->setObjectName(QStringLiteral("FitSummaryLabel"));
    FitSummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FitSummaryLabel->setWordWrap(true);

    parameters_ = new QStandardItemModel(0, 5, this);
    parameters_->setHorizontalHeaderLabels(
        {tr("參數"), tr("數值"), tr("單位"), tr("標準誤差"), tr("備註")});
    FitParameterView = MakeView(this, "FitParameterView", parameters_);
    FitParameterView->setAccessibleName(tr("擬合參數"));
    FitParameterView->setToolTip(
        tr("擬合的參數，與 PARAMS "
           "檔所存相同，附標準誤差；「無法決定」：這些點只決定它與其他參數的組合"));

    // ShowFit fills these nine columns by position and ConfirmDoubtfulFit reads columns 1 and 8
    // back, so a change of order has to be made in all three places. Column 0 carries the check
    // box.
    residuals_ = new QStandardItemModel(0, 9, this);
    residuals_->setHorizontalHeaderLabels({QStringLiteral("#"), tr("點名"), QStringLiteral("dE"),
                                           QStringLiteral("dN"), tr("長度"), tr("剔除 dE"),
                                           tr("剔除 dN"), tr("剔除長度"), tr("離群")});
    // Sorting happens in the proxy. The source model keeps the order of the points, whatever
    // column the user sorts by.
    sortedResiduals_ = new QSortFilterProxyModel(this);
    sortedResiduals_->setSourceModel(residuals_);
    sortedResiduals_->setSortRole(kSortRole);
    FitResidualView = MakeView(this, "FitResidualView", sortedResiduals_);
    FitResidualView->setAccessibleName(tr("殘差"));
    FitResidualView->setToolTip(
        tr("擬合值減已知的 TWD97 TM2 坐標，單位公尺；剔除：不用該點擬合所得的殘差（-：其餘的點"
           "無法決定模型）。離群點的剔除長度超過 RMS 的 3 倍。按欄名可排序。"));
    FitResidualView->setSortingEnabled(true);
    FitResidualView->sortByColumn(0, Qt::AscendingOrder);
    connect(residuals_, &QStandardItemModel::itemChanged, this, &FitSheet::CheckChanged);

    Plot = new FitPlot(this);

    FitSaveButton = new QPushButton(QStringLiteral("儲存參數 (&S)…"), this);
    FitSaveButton->setObjectName(QStringLiteral("FitSaveButton"));
    FitSaveButton->setToolTip(
        tr("將參數存成 PARAMS 檔，供 kestrome-convert --transform 使用（與 kestrome-convert fit "
           "--output 寫出的檔案相同）"));
    FitUseButton = new QPushButton(QStringLiteral("用於表格轉換 (&U)"), this);
    FitUseButton->setObjectName(QStringLiteral("FitUseButton"));
    FitUseButton->setToolTip(tr("將此轉換用於表格與圖層頁（尚未儲存時先儲存）"));

    FitOpenDialog = MakeDialog(this, "FitOpenDialog", tr("開啟共同點檔案"), QFileDialog::AcceptOpen,
                               {tr("共同點 (*.txt *.csv *.tsv *.dat)"), tr("所有檔案 (*)")},
                               QStringLiteral("fit"));
    FitSaveDialog =
        MakeDialog(this, "FitSaveDialog", tr("儲存參數"), QFileDialog::AcceptSave,
                   {tr("轉換參數 (*.txt *.params)"), tr("所有檔案 (*)")}, QStringLiteral("params"));
    // Added when the user types a name without a suffix.
    FitSaveDialog->setDefaultSuffix(QStringLiteral("txt"));

    // Layout: input and model on top; parameters and residuals left, the plot right.
    auto* top = new QGridLayout;
    top->addWidget(fileLabel, 0, 0);
    top->addWidget(FitFileEdit, 0, 1, 1, 3);
    top->addWidget(FitOpenButton, 0, 4);
    top->addWidget(inputLabel, 1, 0);
    top->addWidget(FitInputCombo, 1, 1);
    top->addWidget(modelLabel, 1, 2);
    top->addWidget(FitModelCombo, 1, 3);
    top->addWidget(FitRunButton, 1, 4);
    // The two columns of boxes share the spare width; labels and buttons keep their own.
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    auto* tables = new QSplitter(Qt::Vertical, this);
    tables->addWidget(FitParameterView);
    tables->addWidget(FitResidualView);
    tables->setStretchFactor(1, 2);
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(tables);
    body->addWidget(Plot);
    body->setStretchFactor(0, 3);
    body->setStretchFactor(1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FitSummaryLabel, 1);
    buttons->addWidget(FitSaveButton);
    buttons->addWidget(FitUseButton);

    auto* layout = new QVBoxLayout(ScrollingContent(this));
    layout->addLayout(top);
    layout->addWidget(body, 1);
    layout->addLayout(buttons);

    connect(FitOpenButton, &QPushButton::clicked, this, &FitSheet::OpenClick);
    connect(FitRunButton, &QPushButton::clicked, this, &FitSheet::RunClick);
    connect(FitSaveButton, &QPushButton::clicked, this, &FitSheet::SaveClick);
    connect(FitUseButton, &QPushButton::clicked, this, &FitSheet::UseClick);
    // A typed file name replaces pasted rows.
    connect(FitFileEdit, &QLineEdit::textEdited, this, [this] {
        // textEdited is emitted for the user's typing but not for setText() or clear(). With
        // textChanged, the clear() in TakePastedRows could throw away the rows just stored.
        pasted_.clear();
        leftOut_.clear();
        FitFileEdit->setPlaceholderText(QString());
    });
    connect(FitFileEdit, &QLineEdit::returnPressed, this, &FitSheet::RunClick);
    auto* run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Active only while the focus is on this page or in one of its children, so other pages can
    // use the same keys. The same holds for the two shortcuts below.
    run->setContext(Qt::WidgetWithChildrenShortcut);
    connect(run, &QShortcut::activated, this, &FitSheet::RunClick);
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, &FitSheet::SaveClick);
    // Ctrl+V in the file name box pastes text into it; elsewhere on the page it takes rows.
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    paste->setContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QShortcut::activated, this, [this] {
        // TakePastedRows throws on a blank clipboard, and Qt does not support exceptions leaving a
        // slot, so the call is made inside Guarded, as the button handlers do.
        Guarded(this, [&] { TakePastedRows(QGuiApplication::clipboard()->text()); });
    });
    new FileDrop(this, [this](const QList<QUrl>& urls) {
        Guarded(this, [&] { TakeFile(DroppedFile(urls)); });
    });
    // There is no fit yet, so both buttons start disabled.
    UpdateButtons();
}

// Receives the function that UseClick calls with the path of the saved parameters. Until one is
// set, the button for it stays disabled.
void FitSheet::SetTransformationUser(std::function<void(const QString&)> use) {
    use_ = std::move(use);
    UpdateButtons();
}

// The function returns the diagonal, in kilometres, of the area to be converted and writes a
// description of that input into its argument. A result of zero or less switches off the
// comparison in ConfirmDoubtfulFit.
void FitSheet::SetInputExtent(std::function<double(QString&)> extent) {
    extent_ = std::move(extent);
}

QList<QWidget*> FitSheet::TabOrder() const {
    return {FitFileEdit,      FitOpenButton,   FitInputCombo, FitModelCombo, FitRunButton,
            FitParameterView, FitResidualView, Plot,          FitSaveButton, FitUseButton};
}

// Has to be called after a change of fit_ or use_. It governs the buttons only: Ctrl+S reaches
// SaveClick regardless, which is why Save tests the same conditions itself.
void FitSheet::UpdateButtons() {
    const bool usable = fit_.has_value() && fit_->Unusable.isEmpty();
    FitSaveButton->setEnabled(usable);
    FitUseButton->setEnabled(usable && use_ != nullptr);
}

void FitSheet::OpenClick() {
    Guarded(this, [&] {
        // Opens the dialog at the file already named in the box.
        if (!FitFileEdit->text().isEmpty()) FitOpenDialog->selectFile(FitFileEdit->text());
        if (FitOpenDialog->exec() != QDialog::Accepted) return;
        const QStringList chosen = FitOpenDialog->selectedFiles();
        if (!chosen.isEmpty()) TakeFile(chosen.first());
    });
}

// Only notes the name; the file is read when RunClick runs. The pasted rows must go, since
// RunClick prefers them to a file name, and the left-out names belonged to the former points.
void FitSheet::TakeFile(const QString& fileName) {
    pasted_.clear();
    leftOut_.clear();
    FitFileEdit->setPlaceholderText(QString());
    FitFileEdit->setText(QDir::toNativeSeparators(fileName));
    ClearFit();
}

void FitSheet::TakePastedRows(const QString& text) {
    // Tested before anything changes, so a blank clipboard leaves the present input and fit as
    // they are.
    if (text.trimmed().isEmpty()) throw Error(tr("剪貼簿中沒有可擬合的列").toStdString());
    pasted_ = text;
    leftOut_.clear();
    FitFileEdit->clear();
    FitFileEdit->setPlaceholderText(
        tr("已貼上 %1 列").arg(text.split(u'\n', Qt::SkipEmptyParts).size()));
    ClearFit();
}

// Drops the results but keeps pasted_ and leftOut_. RunClick depends on this: it clears first and
// then still needs the rows and the unchecked names.
void FitSheet::ClearFit() {
    fit_.reset();
    summary_.clear();
    parameters_->removeRows(0, parameters_->rowCount());
    residuals_->removeRows(0, residuals_->rowCount());
    Plot->SetPoints({});
    FitSummaryLabel->clear();
    UpdateButtons();
}

void FitSheet::RunClick() {
    Guarded(this, [&] {
        // Clearing first means that a failed run leaves empty tables, not the results of an
        // earlier fit. The new one is built in `f` and reaches fit_ only once complete.
        ClearFit();
        Fitted f;
        std::string text;
        if (!pasted_.isEmpty()) {
            // InputPath stays empty for pasted rows, which is how Save knows that there is no file
            // to name the output after or to protect.
            f.SourceName = "pasted rows";
            text = pasted_.toStdString();
        } else {
            const QString name = FitFileEdit->text();
            if (name.isEmpty())
                throw Error(tr("請選擇共同點檔案、將檔案拖放到本頁，或貼上資料列").toStdString());
            f.SourceName = name.toStdString();
            f.InputPath = f.SourceName;
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly)) throw FileError(f.SourceName);
            const QByteArray bytes = file.readAll();
            // The view refers to `bytes`, which lives only to the end of this block; the result is
            // kept in a string of its own.
            text = TextOfFile(std::string_view(bytes.constData(), size_t(bytes.size())));
        }
        const Model model = ParseModel(FitModelCombo->currentData().toString().toStdString());
        // One meridian serves both reading and fitting, so that the coordinates and the model
        // refer to the same TM2 plane.
        const double meridian = ConversionParameters.CentralMeridian;
        const InputFormat format =
            FitInputCombo->currentIndex() == 1 ? InputFormat::LonLat : InputFormat::Tm2;
        f.All = ReadCommonPoints(text, f.SourceName, format, meridian);
        for (const CommonPoint& p : f.All) {
            // Kept runs parallel to All, while Points holds just the fitted ones in the same
            // order. With A, B, C and B unchecked, Kept is true, false, true and Points is A, C.
            // ShowFit relies on this to match residuals to points.
            const bool kept = !leftOut_.contains(QString::fromStdString(p.Name));
            f.Kept.push_back(kept);
            if (kept)
                f.Points.push_back(p);
            else
                f.LeftOutNames.push_back(p.Name);
        }
        try {
            f.Result = FitTransformation(model, f.Points, meridian);
        } catch (const UndeterminedFitError& e) {
            // Shown with its marks, and why it cannot be applied; not saved or used.
            f.Result = e.Result();
            // A text in Unusable is both the message for the summary and the mark that bars saving
            // and using, so it must not be left empty here.
            f.Unusable =
                model == Model::Helmert7
                    ? tr("這些共同點分布的範圍太小，無法區分 helmert7 的旋轉與平移：參數超出範圍，"
                         "不能儲存或使用。請改用 plane4 或 affine6。")
                    : tr("這些共同點分布的範圍太小，無法決定 %1 的參數：參數超出範圍，不能儲存或"
                         "使用。請加入分布較廣的點。")
                          .arg(QString::fromLatin1(ModelName(model)));
        } catch (const FitError&) {
            // No table is left to check the points again in: the next fit takes them all.
            leftOut_.clear();
            throw;
        }
        fit_ = std::move(f);
        ShowFit();
    });
}

void FitSheet::CheckChanged(QStandardItem* item) {
    // Only the items of column 0 can be checked. While ShowFit fills the table, changes come from
    // code and must not be taken for the user's choice.
    if (filling_ || !item->isCheckable()) return;
    const QString name = item->data(kNameRole).toString();
    if (item->checkState() == Qt::Checked)
        leftOut_.remove(name);
    else
        leftOut_.insert(name);
    // The fit shown stays until the next one: say that the checks differ from it.
    std::vector<std::string> wanted;
    // Without a fit there is no list of points to compare with; the choice itself is already
    // recorded.
    if (!fit_) return;
    for (const CommonPoint& p : fit_->All)
        if (leftOut_.contains(QString::fromStdString(p.Name))) wanted.push_back(p.Name);
    // Both lists follow the order of All, so a plain comparison is enough. Checking a point again
    // after unchecking it makes them equal, and the notice disappears.
    FitSummaryLabel->setText(wanted == fit_->LeftOutNames
                                 ? summary_
                                 : summary_ + QStringLiteral("\n") +
                                       tr("勾選的點已變更：按「擬合」以勾選的點重新擬合。"));
}

// Expects fit_ to be set and both tables to be empty, as RunClick leaves them, because rows are
// only appended.
void FitSheet::ShowFit() {
    const FitResult& r = fit_->Result;
    const Model model = r.Fitted.Kind;
    const auto keys = ParameterKeys(model);
    const auto units = ParameterUnits(model);
    const QColor undeterminedColour(255, 215, 215);
    for (size_t j = 0; j < keys.size(); ++j) {
        // The same test is used in ConfirmDoubtfulFit, so the rows marked here are the parameters
        // named in its question.
        const bool undetermined = IsUndetermined(model, j, r.StandardErrors[j]);
        QList<QStandardItem*> row = {
            TextItem(QString::fromLatin1(keys[j])),
            NumberItem(QString::fromStdString(FloatToStrF(r.Values[j], 12)), r.Values[j]),
            TextItem(QString::fromLatin1(units[j])),
            NumberItem(
                QStringLiteral("± ") + QString::fromStdString(FloatToStrF(r.StandardErrors[j], 3)),
                r.StandardErrors[j]),
            TextItem(undetermined ? tr("無法決定") : QString())};
        if (undetermined) {
            for (QStandardItem* item : row) {
                item->setBackground(undeterminedColour);
                item->setToolTip(
                    tr("這些點無法決定此參數，只能決定它與其他參數的組合：其標準誤差達其界限的"
                       "二十分之一以上。參數較少的模型較適合這些點。"));
            }
        }
        parameters_->appendRow(row);
    }
    FitParameterView->resizeColumnsToContents();

    double sumSq = 0;
    for (const PointResidual& v : r.Residuals) sumSq += v.Length * v.Length;
    // Covers the fitted points only; left-out ones have no entry in Residuals. Lengths of 0.03 and
    // 0.04 m give the root of 0.0025 / 2, about 0.035 m.
    const double rms = std::sqrt(sumSq / static_cast<double>(r.Residuals.size()));
    std::vector<FitPlot::Point> plotted;
    size_t outliers = 0;
    const double none = -std::numeric_limits<double>::infinity();  // sorts first
    const QColor leftOutColour(130, 130, 130);
    filling_ = true;
    // `i` counts all points and `fitted` only those in the fit. With A, B, C and B left out, A
    // takes residual 0, B gets one computed from the finished model, and C takes residual 1.
    for (size_t i = 0, fitted = 0; i < fit_->All.size(); ++i) {
        const CommonPoint& p = fit_->All[i];
        const bool kept = fit_->Kept[i];
        // A point left out: its distance from this fit, and no leave-one-out.
        const PointResidual v = kept ? r.Residuals[fitted++] : ResidualOf(r.Fitted, p);
        // With an RMS of 0.02 m the limit is 0.06 m: a leave-one-out length of 0.07 m marks an
        // outlier, one of 0.05 m does not. A point without a leave-one-out residual is not marked.
        const bool outlier = v.HasLeaveOneOut && v.LooLength > kOutlierFactor * rms;
        outliers += outlier;
        const auto loo = [&](double value) {
            return v.HasLeaveOneOut ? NumberItem(Fixed(value), value)
                                    : NumberItem(QStringLiteral("-"), none);
        };
        QList<QStandardItem*> row = {NumberItem(QString::number(i + 1), double(i + 1)),
                                     TextItem(QString::fromStdString(p.Name)),
                                     NumberItem(Fixed(v.E), v.E),
                                     NumberItem(Fixed(v.N), v.N),
                                     NumberItem(Fixed(v.Length), v.Length),
                                     loo(v.LooE),
                                     loo(v.LooN),
                                     loo(v.LooLength),
                                     TextItem(outlier ? tr("離群點")
                                              : kept  ? QString()
                                                      : tr("已排除"))};
        row[0]->setCheckable(true);
        row[0]->setCheckState(kept ? Qt::Checked : Qt::Unchecked);
        // CheckChanged gets only the item that changed, and this one shows the row number, so the
        // name is attached to it.
        row[0]->setData(QString::fromStdString(p.Name), kNameRole);
        row[0]->setToolTip(tr("勾選：用於擬合；取消勾選後按「擬合」，即不用此點重新擬合"));
        // Sorts left-out points, fitted ones and outliers into three groups. ConfirmDoubtfulFit
        // also recognises the outliers by the value 1.
        row[8]->setData(outlier ? 1 : kept ? 0 : -1, kSortRole);
        // The proxy compares by kSortRole in every column and TextItem sets no such value, so
        // without this the names could not be sorted.
        row[1]->setData(QString::fromStdString(p.Name), kSortRole);
        if (outlier)
            for (QStandardItem* item : row) item->setForeground(FitPlot::OutlierColour());
        if (!kept)
            for (QStandardItem* item : row) item->setForeground(leftOutColour);
        residuals_->appendRow(row);
        // Left-out points appear in the table but not in the plot, so they do not affect its
        // extent or exaggeration.
        if (kept)
            plotted.push_back({QString::fromStdString(p.Name),
                               static_cast<double>(p.TargetGrid.Easting),
                               static_cast<double>(p.TargetGrid.Northing), v.E, v.N, outlier});
    }
    filling_ = false;
    FitResidualView->resizeColumnsToContents();
    Plot->SetPoints(std::move(plotted));

    // Kept in summary_ as well as in the label, because CheckChanged adds its notice to it and
    // later restores it.
    summary_ = tr("%1，%2 點：單一坐標標準誤差 %3 m（多餘觀測數 %4，條件數 %5）；RMS %6 m；"
                  "離群點 %7 個")
                   .arg(QString::fromLatin1(ModelName(model)))
                   .arg(fit_->Points.size())
                   .arg(Fixed(r.Sigma0))
                   .arg(r.Redundancy)
                   .arg(QString::fromStdString(FloatToStrF(r.ConditionNumber, 3)))
                   .arg(Fixed(rms))
                   .arg(outliers);
    if (!fit_->LeftOutNames.empty()) {
        QStringList names;
        for (const std::string& name : fit_->LeftOutNames) names << QString::fromStdString(name);
        // tr() itself replaces %n with the count; %1 remains for the names.
        summary_ += tr("；已排除 %n 點：%1", nullptr, int(names.size()))
                        .arg(names.join(QStringLiteral(", ")));
    }
    if (!fit_->Unusable.isEmpty()) summary_ += QStringLiteral("\n") + fit_->Unusable;
    FitSummaryLabel->setText(summary_);
    UpdateButtons();
}

// Returns whether to go on, asking only if something speaks against the fit. The caller must have
// checked that fit_ is set. A yes is remembered in the fit, so UseClick followed by Save asks
// once, while a new fit is judged afresh.
bool FitSheet::ConfirmDoubtfulFit(const QString& action) {
    if (fit_->Confirmed) return true;
    const FitResult& r = fit_->Result;
    const Model model = r.Fitted.Kind;
    QStringList doubts, outliers, undetermined;
    // Reads the source model and not the sorted proxy, so the names come in the order of the
    // points.
    for (int row = 0; row < residuals_->rowCount(); ++row)
        if (residuals_->item(row, 8)->data(kSortRole).toInt() == 1)
            outliers << residuals_->item(row, 1)->text();
    for (size_t j = 0; j < r.StandardErrors.size(); ++j)
        if (IsUndetermined(model, j, r.StandardErrors[j]))
            undetermined << QString::fromLatin1(ParameterKeys(model)[j]);
    if (!outliers.isEmpty())
        doubts << tr("離群點：%1（可取消勾選後重新擬合）").arg(outliers.join(QStringLiteral(", ")));
    if (!undetermined.isEmpty())
        doubts << tr("這些點無法決定的參數：%1（參數較少的模型較適合這些點）")
                      .arg(undetermined.join(QStringLiteral(", ")));
    // Spread and extent alike: the diagonal of the box of the points' longitudes and latitudes.
    QString basis;
    // Here extent_ is the function given to SetInputExtent, not FitPlot's number of the same name.
    // It fills `basis`, which the message below quotes.
    const double extent = extent_ ? extent_(basis) : 0;
    LonLatBox spread;
    for (const CommonPoint& p : fit_->Points)
        spread.Add(static_cast<double>(p.Target.Longitude), static_cast<double>(p.Target.Latitude));
    // For an area with a diagonal of 50 km the limit is 10 km: points spread over 8 km raise the
    // doubt, over 12 km they do not. Only the points used in the fit count.
    if (extent > 0 && spread.DiagonalKm() < extent / 5)
        doubts << tr("共同點分布的範圍不到要轉換範圍的 1/5：共同點外框的對角線 %1 公里，"
                     "表格頁輸入 (%2) 外框的對角線 %3 公里；範圍外的點是外插的")
                      .arg(spread.DiagonalKm(), 0, 'f', 1)
                      .arg(basis)
                      .arg(extent, 0, 'f', 1);
    // Confirmed is not set here, so a later call looks again; the area to be converted may have
    // changed by then.
    if (doubts.isEmpty()) return true;
    QMessageBox box(QMessageBox::Question, tr("擬合結果可疑"),
                    tr("這組參數可能不可靠：\n・%1\n\n仍要%2？")
                        .arg(doubts.join(QStringLiteral("\n・")), action),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("FitDoubtBox"));
    box.setDefaultButton(QMessageBox::No);
    // Anything but an explicit yes stops the action, and No is the default button.
    if (box.exec() != QMessageBox::Yes) return false;
    fit_->Confirmed = true;
    return true;
}

// Returns false if the user backs out and throws if saving is impossible or fails, so that
// UseClick can stop quietly in the first case.
bool FitSheet::Save() {
    if (!fit_) throw Error(tr("請先擬合轉換").toStdString());
    if (!fit_->Unusable.isEmpty()) throw Error(fit_->Unusable.toStdString());
    if (!ConfirmDoubtfulFit(tr("儲存"))) return false;
    // Beside the common points, named after them; pasted rows keep the dialog's last folder.
    if (!fit_->InputPath.empty()) {
        const QFileInfo input(QString::fromStdString(fit_->InputPath));
        FitSaveDialog->setDirectory(input.absolutePath());
        // completeBaseName drops only the last suffix: points.v2.csv suggests
        // points.v2.params.txt.
        FitSaveDialog->selectFile(
            input.absoluteDir().filePath(input.completeBaseName() + QStringLiteral(".params.txt")));
    }
    if (FitSaveDialog->exec() != QDialog::Accepted) return false;
    const QStringList chosen = FitSaveDialog->selectedFiles();
    if (chosen.isEmpty()) return false;
    const std::string path = chosen.first().toStdString();
    if (!fit_->InputPath.empty()) {
        // Compares the file's identity, not the spelling of its path, and does so before writing,
        // while the common points are still intact. If FileIdOf gives no value the comparison is
        // skipped.
        if (const auto input = FileIdOf(fit_->InputPath);
            input && InputReplacedBy(path, std::span(&*input, 1)))
            throw Error(tr("參數檔會取代共同點檔案 %1")
                            .arg(QString::fromStdString(fit_->InputPath))
                            .toStdString());
    }
    const std::string text = FittedParametersText(fit_->Result, fit_->Points.size(),
                                                  fit_->SourceName, fit_->LeftOutNames);
    if (!WriteParametersFile(path, text))
        throw Error(tr("無法建立檔案 %1").arg(chosen.first()).toStdString());
    // Set only after the file is written, since UseClick takes a non-empty SavedPath as proof that
    // it can be handed on.
    fit_->SavedPath = chosen.first();
    return true;
}

void FitSheet::SaveClick() {
    Guarded(this, [&] { Save(); });
}

void FitSheet::UseClick() {
    Guarded(this, [&] {
        if (!use_) throw Error(tr("沒有可使用此轉換的表格頁").toStdString());
        if (!fit_) throw Error(tr("請先擬合轉換").toStdString());
        // Asked even if the fit was saved before, because the input on the table page may have
        // changed since. If the user has already said yes for this fit, it returns at once.
        if (!ConfirmDoubtfulFit(tr("用於表格轉換"))) return;
        // use_ takes a file path, not the parameters, so a fit that has no file yet is saved
        // first. Cancelling that dialog cancels the use as well. An unusable fit gets no
        // SavedPath, because Save refuses it.
        if (fit_->SavedPath.isEmpty() && !Save()) return;
        use_(fit_->SavedPath);
    });
}

}  // namespace kestrome
