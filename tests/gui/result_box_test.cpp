// The batch pages' result box: the text it is given is the text it shows, selects and copies;
// keys and the mouse select as in a text box; the first edit hands over to an editor; pages can
// add to its context menu; screen readers read its text, caret and selection.
#include "app/result_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

using kestrome::ResultBox;

class ResultBoxTest : public QObject {
    Q_OBJECT

    static std::string Numbered(int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += std::to_string(i) + ".5 " + std::to_string(i) + "\n";
        return text;
    }

  private slots:
    void textAndLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("one line, no end") << "1 2" << 1;
        QTest::newRow("one line ended") << "1 2\n" << 2;
        QTest::newRow("empty lines") << "\n\n1 2\n" << 4;
        QTest::newRow("beyond one index step") << QString::fromStdString(Numbered(200)) << 201;
    }

    void textAndLines() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        ResultBox box;
        box.SetText(text);
        QCOMPARE(box.Text(), text);
        QCOMPARE(box.LineCount(), static_cast<std::size_t>(lines));
        const QStringList expected = text.split(u'\n');
        for (int i = 0; i < lines; ++i) QCOMPARE(box.LineText(i), expected[i]);
        box.Clear();
        QVERIFY(box.IsEmpty());
        QCOMPARE(box.Text(), QString());
    }

    // Select all and copy, from the keyboard: the whole text on the clipboard.
    void selectAllCopies() {
        ResultBox box;
        box.SetText(Numbered(1000));
        box.show();
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);  // nothing selected: no copy
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(Numbered(1000)));
    }

    // Shift with the cursor keys selects; the selection is the text between anchor and cursor.
    void keysSelect() {
        ResultBox box;
        box.SetText(QStringLiteral("10 20\n30 40\n50 60\n"));
        box.show();
        QTest::keyClick(&box, Qt::Key_Right);
        QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(box.SelectedText(), QStringLiteral("0 20\n3"));
        QTest::keyClick(&box, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(box.SelectedText(), QStringLiteral("0 20\n30 40"));
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(box.SelectedText(), QStringLiteral("0 20\n30 40\n50 60\n"));
        QTest::keyClick(&box, Qt::Key_Left);  // collapses the selection
        QCOMPARE(box.SelectedText(), QString());
    }

    // A drag selects from the press to the release; a double click selects one number.
    void mouseSelects() {
        ResultBox box;
        box.resize(240, 200);
        box.SetText(QStringLiteral("249171.11 2544488.53\n249171.12 2544488.54\n"));
        box.show();
        QWidget* view = box.viewport();
        const int line = box.fontMetrics().lineSpacing();
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(230, 5 + line),
                         view->mapToGlobal(QPointF(230, 5 + line)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(230, 5 + line));
        QCOMPARE(box.SelectedText(), QStringLiteral("249171.11 2544488.53\n249171.12 2544488.54"));
        QTest::mouseDClick(view, Qt::LeftButton, {},
                           QPoint(box.fontMetrics().horizontalAdvance("24917"), 5));
        QCOMPARE(box.SelectedText(), QStringLiteral("249171.11"));
    }

    // Keys move the view with the cursor through a long list.
    void scrollsWithTheCursor() {
        ResultBox box;
        box.resize(240, 200);
        box.SetText(Numbered(100000));
        box.show();
        QCOMPARE(box.verticalScrollBar()->value(), 0);
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
        QVERIFY(box.verticalScrollBar()->maximum() > 99900);
        QTest::keyClick(&box, Qt::Key_Up, Qt::ShiftModifier);  // the empty last line is left
        QCOMPARE(box.SelectedText(), QStringLiteral("99999.5 99999\n"));
    }

    // The box stays editable: typing hands the text to an editor with the cursor where it was;
    // the next SetText shows the new text without the editor.
    void editing() {
        ResultBox box;
        box.SetText(QStringLiteral("1 2\n3 4\n"));
        box.show();
        QTest::keyClick(&box, Qt::Key_Down);
        QTest::keyClicks(&box, QStringLiteral("x"));
        QVERIFY(box.Editor());
        QCOMPARE(box.Text(), QStringLiteral("1 2\nx3 4\n"));
        QTest::keyClick(box.Editor(), Qt::Key_Backspace);
        QTest::keyClick(box.Editor(), Qt::Key_Backspace);
        QCOMPARE(box.Text(), QStringLiteral("1 23 4\n"));
        box.SetText(QStringLiteral("5 6\n"));
        QVERIFY(!box.Editor());
        QCOMPARE(box.Text(), QStringLiteral("5 6\n"));
    }

    // A screen reader reads the box through its text interface: the text, the caret and the
    // selection as the keys leave them, the line or word at an offset; and it can move the caret
    // and select.
    void readByScreenReaders() {
        QGroupBox group(QStringLiteral("Result結果"));
        auto* box = new ResultBox(&group);
        box->resize(240, 200);
        const QString text = QStringLiteral("121 23\n249171.11 2544488.53\n\n");
        box->SetText(text);
        group.show();
        box->setFocus();
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(box);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::EditableText);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Result結果"));
        QCOMPARE(read->text(QAccessible::Value), text);
        QVERIFY(read->state().multiLine && read->state().editable);
        QAccessibleTextInterface* t = read->textInterface();
        QVERIFY(t);
        QCOMPARE(t->characterCount(), int(text.size()));
        QCOMPARE(t->text(0, t->characterCount()), text);
        QCOMPARE(t->text(7, 16), QStringLiteral("249171.11"));
        QCOMPARE(t->cursorPosition(), 0);
        QCOMPARE(t->selectionCount(), 0);

        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(t->cursorPosition(), 7);
        QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(t->cursorPosition(), 27);
        QCOMPARE(t->selectionCount(), 1);
        int start = -1, end = -1;
        t->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(7, 27));

        // Lines and words around an offset.
        QCOMPARE(t->textAtOffset(10, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("249171.11 2544488.53\n"));
        QCOMPARE(QPair(start, end), QPair(7, 28));
        QCOMPARE(t->textBeforeOffset(10, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("121 23\n"));
        QCOMPARE(QPair(start, end), QPair(0, 7));
        QCOMPARE(t->textAfterOffset(10, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("\n"));
        QCOMPARE(QPair(start, end), QPair(28, 29));
        QCOMPARE(t->textAtOffset(19, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("2544488.53"));
        QCOMPARE(QPair(start, end), QPair(17, 27));
        QCOMPARE(t->textAtOffset(8, QAccessible::CharBoundary, &start, &end), QStringLiteral("4"));
        QCOMPARE(QPair(start, end), QPair(8, 9));

        // The reader moves the caret and selects; the box shows it.
        t->setCursorPosition(4);
        QCOMPARE(t->cursorPosition(), 4);
        QCOMPARE(box->SelectedText(), QString());
        t->setSelection(0, 7, 16);
        QCOMPARE(box->SelectedText(), QStringLiteral("249171.11"));
        t->removeSelection(0);
        QCOMPARE(t->selectionCount(), 0);
        // The first character's place on screen, and back.
        const QRect first = t->characterRect(0);
        QVERIFY(first.isValid());
        QCOMPARE(t->offsetAtPoint(first.center()), 0);

        // After an edit the editor holds the text, and the box's interface reads it.
        QTest::keyClicks(box, QStringLiteral("x"));
        QVERIFY(box->Editor());
        QCOMPARE(t->text(0, t->characterCount()), box->Text());
        QCOMPARE(t->cursorPosition(), 17);
        QCOMPARE(t->text(16, 17), QStringLiteral("x"));
    }

    // A screen reader asks for the character under a point: every pixel of a character's
    // place on screen gives that character, whatever the font, and the places of a line's
    // characters lie edge to edge. Fonts of several families and sizes, so that odd and even
    // widths and different rounding all occur on any machine, whichever fonts it has.
    void screenReadersFindTheCharacterUnderAPoint_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("the box's own font") << QString() << 0;
        QTest::newRow("DejaVu Sans 11 px") << "DejaVu Sans" << 11;
        QTest::newRow("DejaVu Sans Mono 13 px") << "DejaVu Sans Mono" << 13;
        QTest::newRow("DejaVu Serif 17 px") << "DejaVu Serif" << 17;
        QTest::newRow("AR PL UMing TW 15 px") << "AR PL UMing TW" << 15;
        QTest::newRow("AR PL UMing TW 20 px") << "AR PL UMing TW" << 20;
    }
    void screenReadersFindTheCharacterUnderAPoint() {
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        ResultBox box;
        if (!family.isEmpty()) {
            QFont font(family);
            font.setPixelSize(pixelSize);
            box.setFont(font);
        }
        box.resize(400, 200);
        const QString text = QStringLiteral("121 23\n249171.11 2544488.53\n-0.5,7\n");
        box.SetText(text);
        box.show();
        QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(&box)->textInterface();
        QVERIFY(t);
        QRect before;
        for (int offset = 0; offset < text.size(); ++offset) {
            const QRect place = t->characterRect(offset);
            QVERIFY2(place.isValid(), qPrintable(QString::number(offset)));
            for (const QPoint& point : {place.topLeft(), place.center(), place.bottomRight()})
                QCOMPARE(t->offsetAtPoint(point), offset);
            if (offset > 0 && text[offset - 1] != u'\n') QCOMPARE(place.left(), before.right() + 1);
            before = place;
        }
        // Left of a line, in the margin: its first character; right of it: its line end.
        const QRect second = t->characterRect(7);
        QCOMPARE(t->offsetAtPoint(QPoint(second.left() - 2, second.center().y())), 7);
        QCOMPARE(t->offsetAtPoint(QPoint(t->characterRect(27).right() + 40, second.center().y())),
                 27);
    }

    // A long list is read line by line as quickly as a short one: offsets deep in it.
    void readsDeepInALongList() {
        ResultBox box;
        box.SetText(Numbered(200000));
        QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(&box)->textInterface();
        const std::string text = Numbered(200000);
        const int at = int(text.find("150000.5 150000\n"));
        int start = -1, end = -1;
        QCOMPARE(t->textAtOffset(at + 3, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("150000.5 150000\n"));
        QCOMPARE(QPair(start, end), QPair(at, at + 16));
        QCOMPARE(t->textAtOffset(at + 3, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("150000.5"));
        QCOMPARE(QPair(start, end), QPair(at, at + 8));
    }

    // The context menu has Copy and Select All, and a page may add its own commands.
    void contextMenu() {
        ResultBox box;
        box.SetText(QStringLiteral("1 2\n"));
        box.show();
        QStringList seen;
        connect(&box, &ResultBox::ContextMenuAboutToShow, &box, [&](QMenu* menu) {
            menu->addAction(QStringLiteral("Added"));
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) seen << action->text().remove(u'&');
            QTimer::singleShot(0, menu, &QMenu::close);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                box.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box.viewport(), &event);
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("複製(C)"), QStringLiteral("全選(A)"), "Added"}));

        // After an edit the editor's menu gets the same hook.
        QTest::keyClicks(&box, QStringLiteral("0"));
        QVERIFY(box.Editor());
        seen.clear();
        emit box.Editor()->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(seen.contains(QStringLiteral("Added")));
    }
};

QTEST_MAIN(ResultBoxTest)
#include "result_box_test.moc"
