#pragma once
// Shared pieces of the window tests: finding controls by name, answering message boxes, and
// putting the process-wide parameters and the number locale back between tests.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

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

// Answers the modal dialogs a click opens, from a timer running inside their event loops.
class DialogAnswerer : public QObject {
  public:
    explicit DialogAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A question a dialog asks (e.g. "replace it?") is found even when the offscreen
            // desktop leaves the dialog on top of the modal stack.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(top) && top->isVisible()) modal = top;
            if (modal && modal->isVisible()) {
                // Counted once: a queued answer may still be on its way when the timer fires
                // again (Windows' event loop runs timers before posted calls).
                if (!seen_.contains(modal)) {
                    seen_.append(modal);
                    ++Shown;
                }
                answer_(modal);
            }
        });
        timer_.start(5);
    }
    int Shown = 0;

  private:
    std::function<void(QWidget*)> answer_;
    QList<QPointer<QWidget>> seen_;  // a deleted dialog's address may come again: its entry is null
    QTimer timer_;
};

// Answers a file dialog with `file`, or cancels it when `file` is empty. The answer is queued:
// a question the dialog asks in accept() runs its own event loop, where a timer still inside
// its slot would not fire again.
inline void AnswerFileDialog(QFileDialog* dialog, const QString& file) {
    if (file.isEmpty()) return dialog->reject();
    QMetaObject::invokeMethod(
        dialog,
        [dialog, file] {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
            static_cast<QDialog*>(dialog)->accept();
        },
        Qt::QueuedConnection);
}

// Answers a file dialog with `file` (empty: cancel) and records and closes message boxes.
class FileAnswerer : public DialogAnswerer {
  public:
    explicit FileAnswerer(const QString& file)
        : DialogAnswerer([this, file](QWidget* modal) {
              if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                  if (answered_) return;  // still up behind a question of its own
                  answered_ = true;
                  DialogStart = dialog->selectedFiles().value(0);
                  AnswerFileDialog(dialog, file);
              } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                  Messages << box->text();
                  // "Replace the file?" is answered Yes.
                  if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                      yes->click();
                  else
                      box->done(QMessageBox::Ok);
              }
          }) {}
    QString DialogStart;
    QStringList Messages;

  private:
    bool answered_ = false;
};

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// Drags `urls` onto the widget and drops them there, as a file manager does.
inline bool DropUrls(QWidget* on, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(on, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(on, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

}  // namespace kestrome_test
