/*
 * Turns an error message into a modal critical box that holds its caller until the user closes it.
 */
#include "app/error_report.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace kestrome {

QString ErrorReportText(const QString& message) {
    // back() needs a non-empty string; "Failed!" stays unchanged because "!" sorts before ".".
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void ShowErrorReport(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    ErrorReportText(message), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec();
}

}  // namespace kestrome
