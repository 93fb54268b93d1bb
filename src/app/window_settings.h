#pragma once
// What the window remembers between runs: its position on screen and the last folder of its
// file dialogs (and, through app/language.h, its language). Nothing else is kept; the conversion
// parameters always start at their defaults.
//
// Settings are kept only for a program that has named its organization (main() does); a window
// built by a test without one reads and writes nothing.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QFileDialog;
class QSettings;
class QWidget;

namespace kestrome {

// The settings store of this user, or null when the program keeps none.
std::unique_ptr<QSettings> ApplicationSettings();

// `frame` moved (not resized) so that it lies wholly on one of the screens' available areas:
// the screen it overlaps most, or the first (primary) one when it overlaps none. A frame larger
// than the screen keeps its top-left corner on it.
QRect FullyOnScreen(const QRect& frame, const QList<QRect>& screens);

// The frame of a window at its first start: made no larger than the screen's `available` area,
// yet not smaller than `smallest` (the frame of the size its pages are laid out for), then moved
// wholly onto that area. A frame that cannot fit keeps its top-left corner on the area.
QRect FirstStartFrame(const QRect& frame, const QRect& available, const QSize& smallest);

// Moves the top-level window to where it was when last closed (kept fully on a visible screen),
// or at the first start fits it on the primary screen's available area; remembers its position
// whenever it is closed.
void KeepWindowPosition(QWidget* window);

// Where file dialogs open before a file has been chosen with them: the user's documents folder,
// or the home folder when there is none.
QString FirstDialogFolder();

// The dialog opens in the folder of the last file chosen with it, in this run or an earlier one;
// the first time in FirstDialogFolder().
void RememberDialogFolder(QFileDialog* dialog, const QString& key);

}  // namespace kestrome
