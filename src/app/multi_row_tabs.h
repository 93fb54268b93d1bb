#pragma once
// Tabs on several rows for a QTabWidget whose own tab bar is hidden: every tab stays visible
// when the captions do not fit on one row. As with multi-line tabs on other desktops, the row
// holding the current tab sits next to the pages.
#include <QList>
#include <QRect>
#include <QWidget>

class QTabWidget;

namespace kestrome {

class MultiRowTabs : public QWidget {
    Q_OBJECT

  public:
    explicit MultiRowTabs(QTabWidget* pages, QWidget* parent = nullptr);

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
    void resizeEvent(QResizeEvent* event) override;

  private:
    QList<QList<int>> RowsFor(int width) const;
    int TabWidth(int index) const;
    int TabHeight() const;
    void Relayout();

    QTabWidget* pages_;
    QList<QList<int>> rows_;  // tab indexes per row, top row first
};

}  // namespace kestrome
