#pragma once
// 表格與圖層: tables and GIS layer files converted by the jobs kestrome-convert runs, in this
// process on a worker thread, with the options of the very command the page shows, so that the
// page writes what the command line writes.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <thread>

#include "jobs/job_context.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTemporaryDir;

namespace kestrome {
class TableMap;
}

class TablePage : public QWidget {
    Q_OBJECT

  public:
    explicit TablePage(QWidget* parent = nullptr);
    ~TablePage() override;

    // Selects the transformation "PARAMS file" with this file (the fit page's FitUseButton).
    void UseTransformationFile(const QString& paramsPath);

    // The kestrome-convert the shown command names: by default the one beside the running
    // program.
    void SetConverterProgram(const QString& program);
    QString ConverterProgram() const { return program_; }

    // The command's arguments for the current settings, without the program (as shown by
    // TableCommandEdit).
    QStringList CommandArguments() const;
    bool Running() const;

    // How widely the input's points spread: the diagonal in kilometres of their longitudes' and
    // latitudes' box (kestrome::LonLatBox), from the points the last run of this input drew, else
    // from the preview's rows read as the page reads them; 0 when not known (a layer file, no
    // input, no readable row). `basis` says which.
    double InputExtentKm(QString* basis = nullptr) const;

    QLineEdit* TableFileEdit = nullptr;
    QPushButton* TableOpenButton = nullptr;
    QComboBox* TableDelimiterCombo = nullptr;
    QComboBox* TableHeaderCombo = nullptr;
    QComboBox* TableEncodingCombo = nullptr;
    QTableView* TableView = nullptr;
    QComboBox* TableFirstColumnCombo = nullptr;
    QComboBox* TableSecondColumnCombo = nullptr;
    QComboBox* TableHeightColumnCombo = nullptr;
    QComboBox* TableFromCombo = nullptr;
    QComboBox* TableToCombo = nullptr;
    QComboBox* TableZoneColumnCombo = nullptr;
    QComboBox* TableAngleCombo = nullptr;
    QCheckBox* TableLatFirstCheck = nullptr;
    QCheckBox* TableAppendCheck = nullptr;
    QComboBox* TableOutputEncodingCombo = nullptr;
    QComboBox* TableFailedCombo = nullptr;
    QComboBox* TableTransformCombo = nullptr;
    QLineEdit* TableParamsEdit = nullptr;
    QPushButton* TableParamsButton = nullptr;
    QLineEdit* TableOutputEdit = nullptr;
    QPushButton* TableSaveButton = nullptr;
    QPushButton* TableRunButton = nullptr;
    QPushButton* TableCancelButton = nullptr;
    QProgressBar* TableProgress = nullptr;
    QLabel* TableSummary = nullptr;
    QPlainTextEdit* TableMessages = nullptr;
    QLineEdit* TableCommandEdit = nullptr;
    kestrome::TableMap* Map = nullptr;  // objectName TableMap

  public slots:
    void TableOpenButtonClick();
    void TableParamsButtonClick();
    void TableSaveButtonClick();
    void TableRunButtonClick();
    void TableCancelButtonClick();
    // Ctrl+V on the page: copied spreadsheet rows become the input.
    void PasteRows();
    // The parameter bar changed: its shift is the default transformation's.
    void ParametersChanged();

  signals:
    // A run ended (finished, failed or cancelled).
    void RunEnded();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    template <class F>
    bool Guarded(F&& body);
    void BuildControls();
    void SetInput(const QString& path);
    void InputChanged();
    void Preview();
    void PreviewLayers();
    void SettingsChanged();
    void UpdateCommand();
    bool IsLayerInput() const;
    void TakeMessage(const kestrome::jobs::JobMessage& message);
    void ShowMessage(const QString& text);
    void RunFinished(int exitCode, const kestrome::jobs::JobCounts& counts);
    void ShowSummary(int exitCode, const kestrome::jobs::JobCounts& counts);
    void ShowOnMap(int exitCode, const kestrome::jobs::JobCounts& counts);
    void ListerFinished(bool listed, const QString& text);
    void JoinLister();
    void SetRunning(bool running);
    bool AskToStopForClose();
    void StopAndWait();

    QString program_;
    QStandardItemModel* model_ = nullptr;
    // The run in flight: its context (messages, progress, cancellation) and its thread.
    std::shared_ptr<kestrome::jobs::JobContext> job_;
    // The last run's converted points, for the map (the job hands them over as it writes).
    std::shared_ptr<kestrome::jobs::ConvertedPlaces> places_;
    std::thread worker_;
    bool running_ = false;
    std::thread lister_;  // lists a layer file's layers
    int listing_ = 0;     // the listing whose result is awaited
    std::unique_ptr<QTemporaryDir> pasteDir_;
    QString pastedFile_;
    bool updating_ = false;       // the controls are being filled: no preview or command yet
    bool columnsChosen_ = false;  // the coordinate columns were chosen by the user
    bool outputChosen_ = false;   // TableOutputEdit was set by the user, not from the input
    bool cancelled_ = false;
    bool header_ = false;         // the preview's header
    QStringList columnCaptions_;  // the preview's column captions
    QStringList firstRow_;        // the fields of the file's first row
    qint64 shownMessages_ = 0;
    QStringList otherMessages_;        // about the run as a whole
    QList<QPointer<QWidget>> locked_;  // the run's settings, disabled while it goes on
};
