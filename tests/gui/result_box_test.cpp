// The batch pages' result box: the text it is given is the text it shows, selects and copies;
// keys and the mouse select as in a text box; the first edit hands over to an editor; pages can
// add to its context menu.
#include "app/result_box.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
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
        QCOMPARE(seen, (QStringList{"Copy", "Select All", "Added"}));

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
