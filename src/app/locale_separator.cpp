/*
 * Converts between numbers and text with one separator, looked up anew at each call, so a changed
 * default locale counts at once.
 */
#include "app/locale_separator.h"

#include <QLocale>
#include <QString>

#include "text/number_text.h"

namespace kestrome {

char DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    // Codes 33 to 126 pass: a comma (44) is kept, a no-break space (160) is not.
    if (point.size() == 1 && point.at(0).unicode() > 32 && point.at(0).unicode() < 127)
        return static_cast<char>(point.at(0).unicode());
    return '.';
}

Extended ReadNumber(const QString& text) {
    return StrToFloat(text.toStdString(), DecimalSeparator());
}

QString WriteNumber(Extended value) {
    return QString::fromStdString(FloatToStr(value, DecimalSeparator()));
}

QString WriteNumber(Extended value, int precision) {
    return QString::fromStdString(FloatToStrF(value, precision, DecimalSeparator()));
}

}  // namespace kestrome
