#pragma once
// Small helpers that place a control at a fixed pixel position on a page, named as in the
// window's layout (objectName), the way the window's forms are ported.
#include <QFont>
#include <QString>
#include <QStringList>
#include <initializer_list>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kestrome {

// The bold "System" face of the pages, px pixels high.
QFont SystemFont(int px);
// The Traditional Chinese "新細明體" face (falls back to AR PL UMing), px pixels high.
QFont MingFont(int px);
// The same face at a size in points.
QFont MingFontPoints(int points);

QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                   const QFont& font);
QLineEdit* PlaceEdit(QWidget* parent, const char* name, const QString& text, int left, int top,
                     int width = 121, int height = 24);
QPushButton* PlaceButton(QWidget* parent, const char* name, const QString& caption, int left,
                         int top, int width, int height);
// A radio group: a group box holding one radio button per item, in item order, named
// NAME_ItemN; item `selected` is checked (none when negative).
QGroupBox* PlaceGroupBox(QWidget* parent, const char* name, const QString& caption, int left,
                         int top, int width, int height);
QGroupBox* PlaceRadioGroup(QWidget* parent, const char* name, const QString& caption,
                           const QStringList& items, int selected, int left, int top, int width,
                           int height);
// Index of the checked item of a radio group, -1 when none is.
int ItemIndex(const QGroupBox* radioGroup);
QRadioButton* RadioItem(const QGroupBox* radioGroup, int index);

// The widget that holds a laid-out page's controls, inside a frameless scroll area filling
// `page`: a page taller than the window scrolls instead of growing the window.
QWidget* ScrollingContent(QWidget* page);

// Has a screen reader speak `summary`, a run's result: raised as an alert, and the summary
// takes the focus when its window is the active one.
void AnnounceResult(QWidget* summary);

}  // namespace kestrome
