#pragma once
// The parameter bar's context menu of named shift sets: a right click on GroupBox13 or one of
// its edits offers them; choosing one types its three numbers into the dX, dY and dZ edits, so
// their change handlers store them as for any typed text.
class QMenu;
class QWidget;
class TForm1;

// The menu of named sets (object name "ShiftSetMenu"; one action per set, named
// "ShiftSet_<name>"), owned by `parent`.
QMenu* CreateShiftSetMenu(TForm1* form, QWidget* parent);

// Gives GroupBox13 and its edits the context menu.
void InstallShiftSetMenu(TForm1* form);
