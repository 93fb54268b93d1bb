/*
 * Lays a tab widget's captions out on as many rows as the width calls for and serves them to
 * mouse, keyboard and screen readers. RowsFor splits the tab indexes into rows, Relayout stores
 * the split in rows_, and tabRect turns it into the rectangles that painting, clicks and the
 * accessible objects share. A click or key only sets the page in the QTabWidget; its
 * currentChanged signal then brings the new layout, the repaint and the announcement, so a page
 * changed from elsewhere takes the same path.
 */
#include "app/multi_row_tabs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>

namespace kestrome {

namespace {

// Declared ahead because the constructor installs it, while the classes it creates are defined
// further down.
QAccessibleInterface* AccessibleTabsFactory(const QString& className, QObject* object);

}  // namespace

MultiRowTabs::MultiRowTabs(QTabWidget* pages, QWidget* parent) : QWidget(parent), pages_(pages) {
    // The static initialiser runs once however many instances are made, so the factory is
    // registered a single time.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(AccessibleTabsFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("頁面"));
    pages_->tabBar()->hide();
    Relayout();
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        // The current tab's row goes to the bottom, so a page change can reorder the rows even at
        // the same width.
        Relayout();
        update();
        AnnounceCurrentTab();
    });
}

int MultiRowTabs::TabWidth(int index) const {
    return fontMetrics().horizontalAdvance(pages_->tabText(index)) + 20;
}

int MultiRowTabs::TabHeight() const { return fontMetrics().height() + 10; }

// Fills rows greedily to learn how many are needed, then deals the tabs out again more evenly, and
// last rotates the rows. Tabs of 100, 100, 100 and 60 in a width of 310 first give rows of 300 and
// 60; the target is then 360 / 2 = 180 and the second pass gives 200 and 160.
QList<QList<int>> MultiRowTabs::RowsFor(int width) const {
    QList<QList<int>> rows;
    int used = 0;
    for (int i = 0; i < pages_->count(); ++i) {
        const int w = TabWidth(i);
        // A tab wider than the whole width still gets a row, as a break needs something in the row
        // before it. Without tabs the list stays empty.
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
            // Breaks when more than about half of the tab would lie past the target. The last
            // permitted row takes whatever remains, so evening out never adds a row.
            if (!even.last().isEmpty() && even.size() < rows.size() && filled + w / 2 > target) {
                even.append(QList<int>());
                filled = 0;
            }
            even.last().append(i);
            filled += w;
            // One row wider than the widget is enough to drop the even split and keep the greedy
            // one.
            fits = fits && filled <= width;
        }
        if (fits) rows = even;
    }
    // The row of the current tab moves next to the pages, the rows below it wrap to the top.
    const int current = pages_->currentIndex();
    // Rows 0, 1, 2 with the current tab in row 0 come out as 1, 2, 0, and with it in row 1 as 2,
    // 0, 1. Without a current tab (index -1) no row matches and the order stays.
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].contains(current)) {
            return rows.mid(r + 1) + rows.mid(0, r + 1);
        }
    }
    return rows;
}

void MultiRowTabs::Relayout() {
    const auto rows = RowsFor(width());
    // For a given font the height depends only on the number of rows, so the parent's layout is
    // asked again just when that number changes.
    if (rows.size() != rows_.size()) {
        rows_ = rows;
        updateGeometry();
    } else {
        rows_ = rows;
    }
}

int MultiRowTabs::heightForWidth(int width) const {
    // Without tabs the widget still takes the height of one row.
    return qMax<qsizetype>(1, RowsFor(width).size()) * TabHeight();
}

QSize MultiRowTabs::sizeHint() const {
    // Until the widget has a width, 600 pixels stand in for it so that a row count can be worked
    // out.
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
        // Tabs of 100 and 60 in a widget 320 wide get a scale of 2 and become 200 and 120. A row
        // that is too wide shrinks in the same way. Rounding down can leave a few pixels free at
        // the right.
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
            // initFrom copied the widget's focus flag into the option, so it is taken off again
            // for the tabs that are not current.
            if (i != current) option.state &= ~QStyle::State_HasFocus;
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

// Left and Right follow the tab indexes, not the rows on screen, and stop at the ends: Left on tab
// 0 gives -1, which the range check drops. With no pages every target falls outside the range.
void MultiRowTabs::keyPressEvent(QKeyEvent* event) {
    const int count = pages_->count();
    const int current = pages_->currentIndex();
    int next = current;
    switch (event->key()) {
        case Qt::Key_Left:
            next = current - 1;
            break;
        case Qt::Key_Right:
            next = current + 1;
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = count - 1;
            break;
        default:
            // Passed on so that keys without a meaning here can reach the parent widget.
            QWidget::keyPressEvent(event);
            return;
    }
    if (next >= 0 && next < count) pages_->setCurrentIndex(next);
    event->accept();
}

void MultiRowTabs::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus mark is part of the painted tab, so gaining or losing focus needs a repaint.
    update();
    AnnounceCurrentTab();
}

void MultiRowTabs::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void MultiRowTabs::resizeEvent(QResizeEvent*) { Relayout(); }

// ---- Accessibility ------------------------------------------------------------------------

namespace {

// One tab: a page tab named by its caption; pressing it shows its page.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    TabAccessible(MultiRowTabs* tabs, int index) : tabs_(tabs), index_(index) {}

    // A client may keep this object after the widget is gone or the tab was removed, so text,
    // state, rect and doAction test this first.
    bool isValid() const override { return tabs_ && index_ < tabs_->pages()->count(); }
    // A tab has no QObject behind it; Qt knows it by the id that child() registers.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return tabs_ ? tabs_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        // Qt keeps one interface per widget, which lets indexOfChild compare this result with its
        // own address.
        return QAccessible::queryAccessibleInterface(tabs_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name) return {};
        return tabs_->pages()->tabText(index_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        const bool current = tabs_->pages()->currentIndex() == index_;
        state.focusable = true;
        state.selectable = true;
        state.selected = current;
        state.focused = current && tabs_->hasFocus();
        state.invisible = !tabs_->isVisible();
        return state;
    }
    QRect rect() const override {
        if (!isValid()) return {};
        // tabRect uses the widget's coordinates, while accessibility clients expect those of the
        // screen.
        const QRect r = tabs_->tabRect(index_);
        return {tabs_->mapToGlobal(r.topLeft()), r.size()};
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Clients find the press action only through this cast.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (isValid() && name == pressAction()) tabs_->pages()->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int Index() const { return index_; }

  private:
    // Turns null when the widget is destroyed, which makes a later query find the tab invalid.
    QPointer<MultiRowTabs> tabs_;
    int index_;
};

}  // namespace

// The tab rows: a page tab list with one child per tab.
class MultiRowTabsAccessible : public QAccessibleWidget {
  public:
    explicit MultiRowTabsAccessible(MultiRowTabs* tabs)
        : QAccessibleWidget(tabs, QAccessible::PageTabList) {}
    // The tab interfaces have no QObject whose end would drop them from Qt's registry, so they are
    // removed here.
    ~MultiRowTabsAccessible() override {
        for (QAccessible::Id id : std::as_const(children_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Tabs()->pages()->count(); }
    // Makes a tab's interface at the first request and returns the same object afterwards, so a
    // client sees one identity per index. An interface stands for whichever tab has that index
    // now.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        if (const auto found = children_.constFind(index); found != children_.cend())
            return QAccessible::accessibleInterface(*found);
        auto* tab = new TabAccessible(Tabs(), index);
        children_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* tab = dynamic_cast<const TabAccessible*>(child);
        // The parent test rejects a tab that belongs to another MultiRowTabs; a null child fails
        // the cast and also gives -1.
        return tab && tab->parent() == this ? tab->Index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = Tabs()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (Tabs()->tabRect(i).contains(local)) return child(i);
        return nullptr;
    }

  private:
    MultiRowTabs* Tabs() const { return static_cast<MultiRowTabs*>(widget()); }

    // Mutable because child() is const and yet fills it.
    mutable QHash<int, QAccessible::Id> children_;
};

namespace {

QAccessibleInterface* AccessibleTabsFactory(const QString& className, QObject* object) {
    // The name comes from the meta-object, namespace included. For other classes the null result
    // lets Qt try its other factories.
    if (className == QLatin1String(MultiRowTabs::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new MultiRowTabsAccessible(static_cast<MultiRowTabs*>(object));
    return nullptr;
}

}  // namespace

// Tells a screen reader which tab now has the focus, as a tab bar does.
void MultiRowTabs::AnnounceCurrentTab() {
    // A page changed while the focus is in another control must not be reported as a focus move.
    if (!QAccessible::isActive() || !hasFocus()) return;
    QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(this);
    // With no current page the index is -1, child() returns null and nothing is sent.
    if (QAccessibleInterface* tab = tabs ? tabs->child(pages_->currentIndex()) : nullptr) {
        QAccessibleEvent event(tab, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace kestrome
