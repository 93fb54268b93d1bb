#pragma once
// Keyboard use of the window: page keys and the Tab order.
#include <QList>

class QTabWidget;
class QWidget;

namespace kestrome {

// Ctrl+Tab and Ctrl+PageDown show the next page, Ctrl+Shift+Tab and Ctrl+PageUp the previous
// one, from anywhere in the window; both wrap around at the ends.
void AddPageKeys(QWidget* window, QTabWidget* pages);

// The widgets Tab stops at in each of `areas`, area by area; within an area top to bottom,
// then left to right. An area that takes focus itself comes first.
QList<QWidget*> InReadingOrder(const QList<QWidget*>& areas);

// Tab moves through `chain` in order.
void SetTabChain(const QList<QWidget*>& chain);

}  // namespace kestrome
