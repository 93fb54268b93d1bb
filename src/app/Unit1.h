#pragma once
// TForm1: Kestrome's one window. The parameter bar (GroupBox13) on top, the thirteen pages of
// PageControl1 below it, then the pages added after them (TableSheet). Every control carries its
// layout name as objectName.
//
// Helpers for page code:
//  - Guard: every event handler body runs through kestrome::Guarded (app/error_report.h), or
//    the member Guarded below. An error ends the body where it was raised, what was already
//    written stays, and the general error report shows the message.
//  - Decimal separator: kestrome::DecimalSeparator() (app/locale_separator.h), the user's
//    locale's, for reading and writing; ReadNumber / WriteNumber wrap StrToFloat / FloatToStr.
#include <QWidget>
#include <memory>
#include <utility>

#include "app/error_report.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

struct BatchPages;  // the six batch pages' controls and state (pages/batch.h)
class TablePage;    // 表格與圖層 (pages/table_sheet.h)
namespace kestrome {
class FitSheet;
}  // namespace kestrome

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Runs a handler body through the one guard of the window.
    template <class F>
    bool Guarded(F&& body) {
        return kestrome::Guarded(this, std::forward<F>(body));
    }

    // Parameter bar.
    QGroupBox* GroupBox13 = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;
    QLineEdit* LabeledEdit2 = nullptr;
    QLineEdit* LabeledEdit3 = nullptr;
    QLineEdit* LabeledEdit4 = nullptr;

    // Pages, in tab order.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;   // 單筆WGS84轉GRS67
    QWidget* TabSheet10 = nullptr;  // 單筆 WGS84 轉TWD97
    QWidget* TabSheet3 = nullptr;   // 單筆GRS67轉WGS84
    QWidget* TabSheet5 = nullptr;   // 單筆GRS67 轉 TWD97
    QWidget* TabSheet7 = nullptr;   // 單筆 TWD97 轉 GRS67
    QWidget* TabSheet12 = nullptr;  // 單筆TWD97轉WGS84
    QWidget* TabSheet2 = nullptr;   // 批次WGS84轉GRS67
    QWidget* TabSheet11 = nullptr;  // 批次 WGS84 轉TWD97
    QWidget* TabSheet4 = nullptr;   // 批次GRS67轉WGS84
    QWidget* TabSheet6 = nullptr;   // 批次GRS67轉TWD97
    QWidget* TabSheet8 = nullptr;   // 批次 TWD97 轉 GRS67
    QWidget* TabSheet13 = nullptr;  // 批次TWD97轉WGS84
    QWidget* TabSheet9 = nullptr;   // 關於
    // Pages after the thirteen of the layout.
    TablePage* TableSheet = nullptr;  // 表格與圖層: tables and GIS layers (pages/table_sheet.h)
    kestrome::FitSheet* FitPage = nullptr;  // 共同點擬合 (objectName FitSheet; pages/fit_sheet.h)

    // TabSheet1: WGS84 to GRS67.
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr;
    QLineEdit *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr;
    QLineEdit *Edit10 = nullptr, *Edit11 = nullptr, *Edit12 = nullptr;
    QPushButton* Button1 = nullptr;

    // TabSheet10: WGS84 to TWD97.
    QLineEdit *Edit46 = nullptr, *Edit47 = nullptr, *Edit48 = nullptr;
    QLineEdit *Edit49 = nullptr, *Edit50 = nullptr, *Edit51 = nullptr;
    QLineEdit *Edit55 = nullptr, *Edit56 = nullptr, *Edit54 = nullptr;
    QLineEdit *Edit52 = nullptr, *Edit53 = nullptr, *Edit57 = nullptr;
    QPushButton* Button14 = nullptr;

    // TabSheet3: GRS67 to WGS84.
    QGroupBox* RadioGroup2 = nullptr;
    QLineEdit *Edit13 = nullptr, *Edit14 = nullptr, *Edit15 = nullptr;
    QLineEdit *Edit16 = nullptr, *Edit17 = nullptr, *Edit18 = nullptr;
    QLineEdit *Edit22 = nullptr, *Edit23 = nullptr, *Edit24 = nullptr;
    QPushButton* Button2 = nullptr;

    // TabSheet12: TWD97 to WGS84.
    QGroupBox* RadioGroup11 = nullptr;
    QLineEdit *Edit58 = nullptr, *Edit59 = nullptr, *Edit60 = nullptr;
    QLineEdit *Edit61 = nullptr, *Edit62 = nullptr, *Edit63 = nullptr;
    QLineEdit *Edit64 = nullptr, *Edit65 = nullptr, *Edit66 = nullptr;
    QPushButton* Button7 = nullptr;

    // TabSheet5: GRS67 to TWD97.
    QGroupBox* RadioGroup5 = nullptr;
    QLineEdit *Edit19 = nullptr, *Edit20 = nullptr, *Edit21 = nullptr;
    QLineEdit *Edit25 = nullptr, *Edit26 = nullptr, *Edit27 = nullptr;
    QLineEdit *Edit28 = nullptr, *Edit29 = nullptr, *Edit30 = nullptr;
    QLineEdit *Edit31 = nullptr, *Edit32 = nullptr, *Edit33 = nullptr;
    QPushButton* Button9 = nullptr;

    // TabSheet7: TWD97 to GRS67.
    QGroupBox* RadioGroup7 = nullptr;
    QLineEdit *Edit34 = nullptr, *Edit35 = nullptr, *Edit36 = nullptr;
    QLineEdit *Edit37 = nullptr, *Edit38 = nullptr, *Edit39 = nullptr;
    QLineEdit *Edit40 = nullptr, *Edit41 = nullptr, *Edit42 = nullptr;
    QLineEdit *Edit43 = nullptr, *Edit44 = nullptr, *Edit45 = nullptr;
    QPushButton* Button11 = nullptr;

    // TabSheet9: About.
    QLabel* Label17 = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label80 = nullptr;
    // The window's language, kept in the settings and taken at the next start.
    QComboBox* LanguageCombo = nullptr;
    QLabel* LanguageNote = nullptr;

  public slots:
    // Parameter bar.
    void LabeledEdit1Change();
    void LabeledEdit2Change();
    void LabeledEdit3Change();
    void LabeledEdit4Change();

    // Single-point pages (pages/single_point.cpp).
    void Button1Click();
    void Button14Click();
    void Button2Click();
    void Button7Click();
    void Button9Click();
    void Button11Click();
    void RadioGroup2Click();
    void RadioGroup5Click();
    void RadioGroup7Click();
    void RadioGroup11Click();

    // Batch pages (pages/batch.cpp): loading a point file.
    void Button6Click();   // TabSheet2
    void Button15Click();  // TabSheet11
    void Button4Click();   // TabSheet4
    void Button10Click();  // TabSheet6
    void Button13Click();  // TabSheet8
    void Button18Click();  // TabSheet13
    // Batch pages: computing the result list.
    void Button5Click();   // TabSheet2
    void Button16Click();  // TabSheet11
    void Button3Click();   // TabSheet4
    void Button8Click();   // TabSheet6
    void Button12Click();  // TabSheet8
    void Button17Click();  // TabSheet13

    // About page links.
    void Label18Click();
    void Label19Click();

  private:
    void SetupParameterBar();
    void SetupPages();
    void SetupSinglePointPages();
    void SetupAboutPage();
    // Builds the batch pages' controls into TabSheet2, 11, 4, 6, 8 and 13 (pages/batch.cpp).
    void SetupBatchPages();
    // Keyboard, fonts, tooltips and remembered settings around the controls (desktop_habits.cpp).
    void AddDesktopHabits();

    std::unique_ptr<BatchPages> batchPages_;
};

// The one window of a running program (set by its constructor, cleared by its destructor).
extern TForm1* Form1;
