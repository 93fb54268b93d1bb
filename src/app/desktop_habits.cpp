// What the window adds around its layout's controls for keyboard and desktop use: page keys,
// focusable tab rows, a Tab order in reading order, the single-point pages' Enter key, fonts
// and tooltips, and the settings kept between runs.
#include <QAbstractItemView>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "app/Unit1.h"
#include "app/keyboard.h"
#include "app/multi_row_tabs.h"
#include "app/window_settings.h"
#include "pages/batch.h"
#include "pages/fit_sheet.h"
#include "pages/single_point.h"
#include "pages/table_sheet.h"

using namespace kestrome;

void TForm1::AddDesktopHabits() {
    AddPageKeys(this, PageControl1);
    // Its own tab bar is hidden behind the tab rows: Tab would stop at it and stay stuck.
    PageControl1->setFocusPolicy(Qt::NoFocus);
    AddSinglePointHabits(*this);
    AddBatchHabits(*this, *batchPages_);

    QList<QWidget*> chain = {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4,
                             findChild<MultiRowTabs*>(QStringLiteral("PageControl1Tabs"))};
    for (QWidget* page : {TabSheet1, TabSheet10, TabSheet3, TabSheet5, TabSheet7, TabSheet12})
        chain += InReadingOrder({page});
    for (const BatchPage& page : batchPages_->Pages) {
        // Tab leaves the grid instead of moving from cell to cell.
        if (auto* grid = qobject_cast<QAbstractItemView*>(page.Grid))
            grid->setTabKeyNavigation(false);
        // The steps in order: the left column's choices and load, then computing and results.
        chain += InReadingOrder({page.InputGroup, page.OutputGroup, page.LoadGroup,
                                 page.ComputeButton, page.ResultGroup});
    }
    chain += InReadingOrder({TabSheet9});
    chain += InReadingOrder({TableSheet});
    chain += FitPage->TabOrder();
    SetTabChain(chain);

    RememberDialogFolder(batchPages_->OpenDialog1, QStringLiteral("open"));
    KeepWindowPosition(this);
}
