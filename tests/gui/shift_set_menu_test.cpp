// The parameter bar's context menu of named shift sets.
#include <QGroupBox>
#include <QMenu>

#include "geodesy/shift_sets.h"
#include "gui_test_support.h"

using namespace kestrome_test;
using kestrome::ConversionParameters;

class ShiftSetMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ResetParameters(); }
    void cleanup() { ResetParameters(); }

    // A right click on the bar or on any of its edits opens a menu with every named set;
    // choosing one fills the three edits as typing would, and their handlers store the values.
    void choosingASetFillsTheEditsAndTheParameters() {
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const char* sources[] = {"GroupBox13", "LabeledEdit1", "LabeledEdit3"};
        const char* sets[] = {"1990", "garmin-taiwan", "garmin-penghu"};
        for (int i = 0; i < 3; ++i) {
            QWidget* source = Control(window, sources[i]);
            const kestrome::ShiftSet* set = kestrome::FindShiftSet(sets[i]);
            QStringList offered;
            // The menu runs modally: pick the set from inside it, as the user would.
            QTimer::singleShot(50, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                auto* sets = menu->findChild<QMenu*>("ShiftSetMenu");
                if (!sets) sets = menu;
                for (QAction* a : sets->actions()) offered << a->objectName();
                QAction* chosen = sets->findChild<QAction*>(QStringLiteral("ShiftSet_") +
                                                            QString::fromLatin1(set->Name));
                menu->close();
                QVERIFY(chosen);
                chosen->trigger();
            });
            emit source->customContextMenuRequested(QPoint(5, 5));
            QTRY_COMPARE(Edit(window, "LabeledEdit2")->text(), QString::fromLatin1(set->DX));
            QCOMPARE(offered, (QStringList{"ShiftSet_default", "ShiftSet_garmin-taiwan",
                                           "ShiftSet_garmin-penghu", "ShiftSet_1990"}));
            QCOMPARE(Edit(window, "LabeledEdit3")->text(), QString::fromLatin1(set->DY));
            QCOMPARE(Edit(window, "LabeledEdit4")->text(), QString::fromLatin1(set->DZ));
            QCOMPARE(ConversionParameters.DX, std::stod(set->DX));
            QCOMPARE(ConversionParameters.DY, std::stod(set->DY));
            QCOMPARE(ConversionParameters.DZ, std::stod(set->DZ));
            QCOMPARE(ConversionParameters.CentralMeridian, 121.0);
        }
        // Undo takes a chosen set back out of an edit, as it would a typed text.
        Edit(window, "LabeledEdit2")->undo();
        QCOMPARE(Edit(window, "LabeledEdit2")->text(), QStringLiteral("-685"));
        QCOMPARE(ConversionParameters.DX, -685.0);
    }
};

QTEST_MAIN(ShiftSetMenuTest)
#include "shift_set_menu_test.moc"
