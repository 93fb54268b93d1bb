#pragma once
// 共同點擬合 (FitSheet): fits a TWD67 -> TWD97 transformation to common points, as
// `kestrome-convert fit` does and through the same library (adjust/fit.h, adjust/common_points.h),
// and shows its parameters, its residuals as a sortable table and as arrows on the TM2 plane.
// A point unchecked in the residual table is left out of the next fit, as `fit --exclude` leaves
// it out, and shown with its distance from that fit. The fitted transformation is saved as the
// PARAMS file `fit --output` writes, byte for byte, and can be handed to the page that converts
// tables; a fit with outliers or undetermined parameters, or from points spread over less than a
// fifth of the table it is to convert, is saved or handed on only when the user confirms it.
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adjust/fit.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QTableView;

namespace kestrome {

// The points on the TM2 plane with their residual vectors drawn as arrows, exaggerated by a
// stated factor; a scale bar; outliers in their own colour. The mouse wheel zooms about the
// pointer; a double click shows everything again.
class FitPlot : public QWidget {
    Q_OBJECT
  public:
    struct Point {
        QString Name;
        double E = 0, N = 0;    // TWD97 TM2, metres
        double DE = 0, DN = 0;  // residual, metres
        bool Outlier = false;
    };

    explicit FitPlot(QWidget* parent = nullptr);
    void SetPoints(std::vector<Point> points);

    // How many times the arrows are longer than the residuals they show.
    double Exaggeration() const { return exaggeration_; }
    double Zoom() const { return zoom_; }
    // The scale bar's caption, e.g. "50 km".
    QString ScaleBarText() const;

    static const QColor& OutlierColour();

  protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

  private:
    // Metres per pixel at the current zoom, and the plane point at the widget's centre.
    double MetresPerPixel() const;
    // Zooms by `factor` about the widget point `at`, which stays over the same plane point.
    void ZoomAbout(QPointF at, double factor);
    QPointF ToWidget(double e, double n) const;
    double ScaleBarMetres() const;
    void Describe();

    std::vector<Point> points_;
    double exaggeration_ = 1;
    double zoom_ = 1;
    double centreE_ = 0, centreN_ = 0;
    double extent_ = 1;  // metres the whole set spans, with a margin
};

class FitSheet : public QWidget {
    Q_OBJECT
  public:
    explicit FitSheet(QWidget* parent = nullptr);

    // What FitUseButton hands the saved PARAMS file to (the table page's
    // UseTransformationFile). Without one the button stays disabled.
    void SetTransformationUser(std::function<void(const QString& paramsPath)> use);
    // How widely the points the fit is applied to spread (the table page's InputExtentKm: the
    // diagonal in km of their longitude/latitude box, 0 when not known), and what that was
    // measured on. A fit from points spread over less than a fifth of it is asked about.
    void SetInputExtent(std::function<double(QString& basis)> extent);

    // The controls, in Tab order.
    QList<QWidget*> TabOrder() const;

    QLineEdit* FitFileEdit = nullptr;
    QPushButton* FitOpenButton = nullptr;
    QComboBox* FitInputCombo = nullptr;  // TM2 or longitude/latitude
    QComboBox* FitModelCombo = nullptr;
    QPushButton* FitRunButton = nullptr;
    QLabel* FitSummaryLabel = nullptr;
    QTableView* FitParameterView = nullptr;
    QTableView* FitResidualView = nullptr;
    FitPlot* Plot = nullptr;  // objectName FitPlot
    QPushButton* FitSaveButton = nullptr;
    QPushButton* FitUseButton = nullptr;
    QFileDialog* FitOpenDialog = nullptr;
    QFileDialog* FitSaveDialog = nullptr;

    // Handlers, each through the window's error guard.
    void OpenClick();
    void RunClick();
    void SaveClick();
    void UseClick();
    // Takes a file as if chosen in the open dialog (a drop).
    void TakeFile(const QString& fileName);
    // Takes copied spreadsheet rows (tab-separated, as the common-point file has them).
    void TakePastedRows(const QString& text);

  private:
    struct Fitted {
        std::string SourceName;           // as the PARAMS comment names it
        std::string InputPath;            // empty for pasted rows
        std::vector<CommonPoint> All;     // as read, in the file's order
        std::vector<bool> Kept;           // per point of All: fitted, not left out
        std::vector<CommonPoint> Points;  // those fitted
        std::vector<std::string> LeftOutNames;
        FitResult Result;
        // Why the fit cannot be applied (its parameters beyond their bounds), empty if it can.
        QString Unusable;
        bool Confirmed = false;  // the user chose to go on despite its outliers or undetermined
        QString SavedPath;       // where these parameters were last saved
    };

    // Saves the fit through the save dialog; false when the user cancels.
    bool Save();
    // Asks before a fit with outliers or undetermined parameters is saved or used (`action`
    // names which); true to go on.
    bool ConfirmDoubtfulFit(const QString& action);
    void CheckChanged(QStandardItem* item);
    void ShowFit();
    void ClearFit();
    void UpdateButtons();

    QString pasted_;         // rows pasted instead of a file; cleared when the file name is edited
    QSet<QString> leftOut_;  // names unchecked in FitResidualView: left out of the next fit
    bool filling_ = false;   // the residual table is being filled, not checked by the user
    QString summary_;        // FitSummaryLabel's text for the fit shown
    std::optional<Fitted> fit_;
    std::function<void(const QString&)> use_;
    std::function<double(QString&)> extent_;
    QStandardItemModel* parameters_ = nullptr;
    QStandardItemModel* residuals_ = nullptr;
    QSortFilterProxyModel* sortedResiduals_ = nullptr;
};

}  // namespace kestrome
