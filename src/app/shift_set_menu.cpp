/*
 * Builds a menu of the named shift sets afresh for each right click and attaches it to the
 * parameter bar and its edits. Choosing an entry replaces the text of LabeledEdit2 to
 * LabeledEdit4; LabeledEdit1 offers the menu too but keeps its text. The menus run modally and are
 * deleted after they close.
 */
#include "app/shift_set_menu.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>

#include "app/Unit1.h"
#include "geodesy/shift_sets.h"

namespace {

// As a user replaces the text: select all, then type the new text (one undoable edit).
void TypeInto(QLineEdit* edit, const char* text) {
    // insert() replaces the selection; setText() would clear the edit's undo history.
    edit->selectAll();
    edit->insert(QString::fromLatin1(text));
}

}  // namespace

QMenu* CreateShiftSetMenu(TForm1* form, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("常用三參數"), parent);
    menu->setObjectName(QStringLiteral("ShiftSetMenu"));
    // QMenu shows no action tooltips by default, and the use and accuracy appear only there.
    menu->setToolTipsVisible(true);
    for (const kestrome::ShiftSet& set : kestrome::ShiftSets()) {
        QAction* action =
            menu->addAction(QStringLiteral("%1   (%2, %3, %4)")
                                .arg(QString::fromLatin1(set.Name), QString::fromLatin1(set.DX),
                                     QString::fromLatin1(set.DY), QString::fromLatin1(set.DZ)));
        action->setObjectName(QStringLiteral("ShiftSet_") + QString::fromLatin1(set.Name));
        action->setToolTip(QString::fromUtf8(set.Use) + QStringLiteral("; ") +
                           QString::fromUtf8(set.Accuracy));
        // Captures the address of the set itself, not of the loop variable, so the sets must
        // outlive the menu.
        QObject::connect(action, &QAction::triggered, form, [form, set = &set] {
            TypeInto(form->LabeledEdit2, set->DX);
            TypeInto(form->LabeledEdit3, set->DY);
            TypeInto(form->LabeledEdit4, set->DZ);
        });
    }
    return menu;
}

void InstallShiftSetMenu(TForm1* form) {
    QGroupBox* bar = form->GroupBox13;
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(bar, &QWidget::customContextMenuRequested, form, [form, bar](QPoint pos) {
        QMenu* menu = CreateShiftSetMenu(form, bar);
        menu->exec(bar->mapToGlobal(pos));
        // exec() returns once the menu closes; without this, each right click would leave another
        // menu under the bar until the bar goes.
        menu->deleteLater();
    });
    // The edits keep their own menu (undo, cut, copy, paste) with the sets below it.
    for (QLineEdit* edit :
         {form->LabeledEdit1, form->LabeledEdit2, form->LabeledEdit3, form->LabeledEdit4}) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(edit, &QWidget::customContextMenuRequested, form,
                         [form, edit](QPoint pos) {
                             QMenu* menu = edit->createStandardContextMenu();
                             menu->addSeparator();
                             // The submenu belongs to the standard menu, so the one deleteLater()
                             // below frees both.
                             menu->addMenu(CreateShiftSetMenu(form, menu));
                             menu->exec(edit->mapToGlobal(pos));
                             menu->deleteLater();
                         });
    }
}
