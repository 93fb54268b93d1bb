#pragma once
// Shared pieces of the window tests: finding controls by name, answering message boxes, and
// putting the process-wide parameters and the number locale back between tests.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "app/Unit1.h"
#include "geodesy/ellipsoid.h"

namespace kestrome_test {

template <class W = QWidget>
W* Control(const QWidget& window, const QString& name) {
    W* w = window.findChild<W*>(name);
    if (!w) qFatal("no control named %s", qPrintable(name));
    return w;
}

inline QLineEdit* Edit(const QWidget& window, const QString& name) {
    return Control<QLineEdit>(window, name);
}

// A grid model's data rows as "number|first|second".
inline QStringList ModelRows(const QAbstractItemModel& model) {
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.data(model.index(r, c)).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// Answers every modal message box that opens while it lives: records its text, title and icon
// and presses OK, as a user would.
class MessageBoxAnswerer {
  public:
    MessageBoxAnswerer() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts << box->text();
            titles << box->windowTitle();
            icons << box->icon();
            okOnly << (box->standardButtons() == QMessageBox::Ok);
            box->button(QMessageBox::Ok)->click();
        });
        timer_.start();
    }
    QStringList texts;
    QStringList titles;
    QList<QMessageBox::Icon> icons;
    QList<bool> okOnly;

  private:
    QTimer timer_;
};

inline void ResetParameters() { kestrome::ConversionParameters = {}; }

// Replaces an edit's text the way a user does: select all, then type (or delete).
inline void Retype(QLineEdit* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

inline void Click(const QWidget& window, const QString& buttonName) {
    QTest::mouseClick(Control<QAbstractButton>(window, buttonName), Qt::LeftButton);
}

}  // namespace kestrome_test
