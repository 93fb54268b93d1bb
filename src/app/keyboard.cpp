/*
 * Connects page shortcuts to a tab widget and builds the window's Tab order. InReadingOrder
 * collects the focusable widgets of each area sorted by position, and SetTabChain links the joined
 * list pair by pair.
 */
#include "app/keyboard.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace kestrome {

namespace {

// StrongFocus passes, ClickFocus does not. A widget with a focus proxy is left out because the
// proxy receives the focus in its place.
bool StopsTab(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

void AddKeys(QWidget* window, const QList<QKeySequence>& keys, const std::function<void()>& go) {
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, go);
    }
}

}  // namespace

void AddPageKeys(QWidget* window, QTabWidget* pages) {
    auto step = [pages](int by) {
        const int count = pages->count();
        // Adding count keeps the left side from going negative, as % keeps the sign: with 5 pages,
        // stepping back from 0 gives (0 - 1 + 5) % 5 = 4.
        if (count > 0) pages->setCurrentIndex((pages->currentIndex() + by + count) % count);
    };
    AddKeys(window,
            {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
            [step] { step(1); });
    // Shift+Tab arrives as Backtab on most keyboards.
    AddKeys(
        window,
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        [step] { step(-1); });
}

QList<QWidget*> InReadingOrder(const QList<QWidget*>& areas) {
    QList<QWidget*> order;
    for (QWidget* area : areas) {
        if (!area) continue;
        if (StopsTab(area)) order << area;
        QList<QWidget*> inside;
        for (QWidget* child : area->findChildren<QWidget*>())
            if (StopsTab(child)) inside << child;
        // Positions are mapped to the area so that widgets in different containers compare. One
        // pixel counts: a control at y 41, x 10 comes after one at y 40, x 300.
        auto place = [area](const QWidget* w) {
            const QPoint p = w->mapTo(area, QPoint(0, 0));
            return std::make_pair(p.y(), p.x());
        };
        std::stable_sort(inside.begin(), inside.end(),
                         [&](const QWidget* a, const QWidget* b) { return place(a) < place(b); });
        order += inside;
    }
    return order;
}

void SetTabChain(const QList<QWidget*>& chain) {
    // Runs front to back, as each call puts the second widget right after the first.
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace kestrome
