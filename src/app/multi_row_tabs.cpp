#include "app/multi_row_tabs.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>

namespace kestrome {

MultiRowTabs::MultiRowTabs(QTabWidget* pages, QWidget* parent) : QWidget(parent), pages_(pages) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pages_->tabBar()->hide();
    Relayout();
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        Relayout();
        update();
    });
}

int MultiRowTabs::TabWidth(int index) const {
    return fontMetrics().horizontalAdvance(pages_->tabText(index)) + 20;
}

int MultiRowTabs::TabHeight() const { return fontMetrics().height() + 10; }

QList<QList<int>> MultiRowTabs::RowsFor(int width) const {
    QList<QList<int>> rows;
    int used = 0;
    for (int i = 0; i < pages_->count(); ++i) {
        const int w = TabWidth(i);
        if (rows.isEmpty() || (used + w > width && !rows.last().isEmpty())) {
            rows.append(QList<int>());
            used = 0;
        }
        rows.last().append(i);
        used += w;
    }
    // Even the rows out: as many rows as needed, each about the same width.
    if (rows.size() > 1) {
        int total = 0;
        for (int i = 0; i < pages_->count(); ++i) total += TabWidth(i);
        const int target = total / int(rows.size());
        QList<QList<int>> even{QList<int>()};
        int filled = 0;
        bool fits = true;
        for (int i = 0; i < pages_->count(); ++i) {
            const int w = TabWidth(i);
            if (!even.last().isEmpty() && even.size() < rows.size() && filled + w / 2 > target) {
                even.append(QList<int>());
                filled = 0;
            }
            even.last().append(i);
            filled += w;
            fits = fits && filled <= width;
        }
        if (fits) rows = even;
    }
    // The row of the current tab moves next to the pages, the rows below it wrap to the top.
    const int current = pages_->currentIndex();
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].contains(current)) {
            return rows.mid(r + 1) + rows.mid(0, r + 1);
        }
    }
    return rows;
}

void MultiRowTabs::Relayout() {
    const auto rows = RowsFor(width());
    if (rows.size() != rows_.size()) {
        rows_ = rows;
        updateGeometry();
    } else {
        rows_ = rows;
    }
}

int MultiRowTabs::heightForWidth(int width) const {
    return qMax<qsizetype>(1, RowsFor(width).size()) * TabHeight();
}

QSize MultiRowTabs::sizeHint() const {
    return {width() > 0 ? width() : 600, heightForWidth(width() > 0 ? width() : 600)};
}

QSize MultiRowTabs::minimumSizeHint() const { return {100, heightForWidth(width())}; }

QRect MultiRowTabs::tabRect(int index) const {
    const int h = TabHeight();
    for (int r = 0; r < rows_.size(); ++r) {
        if (!rows_[r].contains(index)) continue;
        // With several rows, each row's tabs widen to span the whole width.
        int natural = 0;
        for (int j : rows_[r]) natural += TabWidth(j);
        const double scale = rows_.size() > 1 && natural > 0 ? double(width()) / natural : 1.0;
        int x = 0;
        for (int j : rows_[r]) {
            const int w = int(TabWidth(j) * scale);
            if (j == index) return {x, r * h, w, h};
            x += w;
        }
    }
    return {};
}

void MultiRowTabs::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const int current = pages_->currentIndex();
    for (int r = 0; r < rows_.size(); ++r) {
        for (int k = 0; k < rows_[r].size(); ++k) {
            const int i = rows_[r][k];
            QStyleOptionTab option;
            option.initFrom(this);
            option.shape = QTabBar::RoundedNorth;
            option.rect = tabRect(i);
            option.text = pages_->tabText(i);
            option.row = r;
            const int n = rows_[r].size();
            option.position = n == 1       ? QStyleOptionTab::OnlyOneTab
                              : k == 0     ? QStyleOptionTab::Beginning
                              : k == n - 1 ? QStyleOptionTab::End
                                           : QStyleOptionTab::Middle;
            option.state &= ~QStyle::State_HasFocus;
            if (i == current)
                option.state |= QStyle::State_Selected;
            else
                option.state &= ~QStyle::State_Selected;
            painter.drawControl(QStyle::CE_TabBarTab, option);
        }
    }
}

void MultiRowTabs::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < pages_->count(); ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            pages_->setCurrentIndex(i);
            return;
        }
    }
}

void MultiRowTabs::resizeEvent(QResizeEvent*) { Relayout(); }

}  // namespace kestrome
