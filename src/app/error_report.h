#pragma once
// The general error report and the one guard every event handler runs through.
//
// Qt forbids exceptions crossing its event loop, so each handler body is wrapped:
//
//     kestrome::Guarded(this, [&] { ...handler body... });
//
// An error ends the body where it was raised; whatever the body already wrote stays, and the
// error's message is shown in one modal box (error icon, the application's name as title, OK).
#include <QString>
#include <exception>
#include <utility>

#include "geodesy/errors.h"

class QWidget;

namespace kestrome {

// The message as the report shows it: a full stop appended when the last character sorts
// after "." (a letter or a digit, for example).
QString ErrorReportText(const QString& message);

// Shows the report modally and returns when the user has closed it.
void ShowErrorReport(QWidget* parent, const QString& message);

// Runs body; reports a kestrome::Error or any other std::exception instead of letting it
// escape. Returns true when body ran to its end.
template <class F>
bool Guarded(QWidget* parent, F&& body) {
    try {
        std::forward<F>(body)();
        return true;
    } catch (const Error& e) {
        ShowErrorReport(parent, QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        ShowErrorReport(parent, QString::fromStdString(e.what()));
    } catch (...) {
        ShowErrorReport(parent, QStringLiteral("Unknown error"));
    }
    return false;
}

}  // namespace kestrome
