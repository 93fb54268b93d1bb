#pragma once
// Tabs on several rows for a QTabWidget whose own tab bar is hidden: every tab stays visible
// when the captions do not fit on one row. As with multi-line tabs on other desktops, the row
// holding the current tab sits next to the pages.
//
// The rows take keyboard focus (Tab, or a click): Left/Right move to the previous/next page,
// Home/End to the first/last, and the current tab shows the style's focus mark. Screen readers
// see a page tab list whose tabs are named by their captions.
#include <QList>
#include <QRect>
#include <QWidget>

class QTabWidget;

namespace kestrome {

class MultiRowTabs : public QWidget {
    Q_OBJECT

  public:
    explicit MultiRowTabs(QTabWidget* pages, QWidget* parent = nullptr);

    QTabWidget* pages() const { return pages_; }

    // The tab's rectangle in this widget's coordinates (empty for an unknown index).
    QRect tabRect(int index) const;
    int rowCount() const { return rows_.size(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QList<QList<int>> RowsFor(int width) const;
    int TabWidth(int index) const;
    int TabHeight() const;
    void Relayout();
    void AnnounceCurrentTab();

    QTabWidget* pages_;
    QList<QList<int>> rows_;  // tab indexes per row, top row first
};

}  // namespace kestrome
