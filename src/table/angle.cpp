/*
 * Read strips blanks and a hemisphere letter, then splits the rest into up to three numbers with
 * their marks, by way of Number and NextMark. When the first number has no mark, the text is taken
 * as decimal degrees; otherwise Sexagesimal checks the order of the marks and adds the parts up.
 * Misplaced marks end in Fail, which quotes the text as it was given. WriteAngle goes the other
 * way, in whole numbers after a single rounding.
 */
#include "table/angle.h"

#include <cmath>
#include <cstdio>

#include "geodesy/errors.h"
#include "text/number_text.h"

namespace kestrome {
namespace {

// Degree, Minute and Second must stay in this order: Sexagesimal counts on from Degree to find the
// mark each part needs.
enum class Mark { None, Degree, Minute, Second, Colon };

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads one text, once. It holds views, so the text must outlive it.
class AngleReader {
  public:
    AngleReader(std::string_view text, AngleAxis axis) : text_(text), axis_(axis) {}

    Extended Read() {
        std::string_view body = TrimBlanks(text_);
        int sign = 0;
        // The letter before is tried first, and one after only when there is none; a second letter
        // stays in the body and fails later as text that cannot be read.
        if (!body.empty() && (sign = Hemisphere(body.front(), true)) != 0) {
            body = TrimBlanks(body.substr(1));
        } else if (!body.empty() && (sign = Hemisphere(body.back(), false)) != 0) {
            body = TrimBlanks(body.substr(0, body.size() - 1));
        }
        if (sign != 0 && !body.empty() && (body.front() == '-' || body.front() == '+'))
            Fail("has both a sign and a hemisphere letter", "angle-sign-and-letter");
        // From here sign is -1 only for S or W; a written minus is kept apart in `negative`.
        if (sign == 0) sign = 1;

        body_ = body;
        pos_ = 0;
        bool negative = false;
        // The sign is stepped over, not cut off, because the decimal branch hands the whole body
        // to StrToFloat.
        if (pos_ < body_.size() && (body_[pos_] == '-' || body_[pos_] == '+')) {
            negative = body_[pos_] == '-';
            ++pos_;
        }
        std::string_view parts[3];
        Mark marks[3] = {Mark::None, Mark::None, Mark::None};
        int count = 0;
        while (count < 3 && pos_ < body_.size()) {
            SkipBlanks();
            parts[count] = Number();
            if (parts[count].empty()) break;
            SkipBlanks();
            marks[count] = NextMark(count);
            ++count;
            // A number without a mark, or with a seconds mark, can only be the last; anything
            // behind it is caught by the check for leftover text.
            if (marks[count - 1] == Mark::None || marks[count - 1] == Mark::Second) break;
        }
        SkipBlanks();
        // "1.5e2" comes here too: Number takes "1.5", and "e" is no mark.
        if (count == 0 || marks[0] == Mark::None) {
            // Decimal degrees: read as every other number is (exponent included).
            Extended v = 0;
            try {
                v = StrToFloat(body, '.');
            } catch (const Error&) {
                Fail();
            }
            // Only the letter's sign is applied, since StrToFloat has already read a written one.
            return sign < 0 ? -v : v;
        }
        if (pos_ != body_.size()) Fail();
        const Extended v = Sexagesimal(parts, marks, count);
        // A letter and a written sign exclude each other, so at most one of the two is negative
        // and the value is negated once.
        return (sign < 0) != negative ? -v : v;
    }

  private:
    Extended Sexagesimal(const std::string_view* parts, const Mark* marks, int count) const {
        const bool colons = marks[0] == Mark::Colon;
        // Each part carries its mark in the order ° ' ", or colons stand between the parts.
        for (int i = 0; i < count; ++i) {
            // With colons, 25:30:15 must carry colon, colon, none, so a trailing colon fails. With
            // marks, part i needs Degree + i: 121°15" fails because its second part should be
            // minutes.
            const Mark expected = colons ? (i + 1 < count ? Mark::Colon : Mark::None)
                                         : static_cast<Mark>(static_cast<int>(Mark::Degree) + i);
            if (marks[i] != expected) Fail();
            if (i + 1 < count && parts[i].find('.') != std::string_view::npos)
                Fail("has decimals before its last part", "angle-decimals-before-last");
        }
        if (colons && count < 2) Fail();
        // Parts not given stay 0 and so pass the checks and add nothing. Degrees have no upper
        // limit here.
        Extended v[3] = {0, 0, 0};
        for (int i = 0; i < count; ++i) v[i] = StrToFloat(parts[i], '.');
        if (v[1] >= 60) Fail("has minutes of 60 or more", "angle-minutes-60");
        if (v[2] >= 60) Fail("has seconds of 60 or more", "angle-seconds-60");
        // 121°30'15.24" gives 121 + 0.5 + 0.004233..., about 121.504233.
        return v[0] + v[1] / 60 + v[2] / 3600;
    }

    // Digits with at most one decimal point; empty when there are none.
    std::string_view Number() {
        const size_t start = pos_;
        bool digits = false, point = false;
        for (; pos_ < body_.size(); ++pos_) {
            const char c = body_[pos_];
            if (c >= '0' && c <= '9') {
                digits = true;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        // A lone point is no number: the position goes back, so that the caller sees it unread.
        if (!digits) pos_ = start;
        return digits ? body_.substr(start, pos_ - start) : std::string_view();
    }

    Mark NextMark(int index) {
        // Steps past `s` only when it stands at pos_; near the end substr is shorter and simply
        // does not match.
        auto take = [&](std::string_view s) {
            if (body_.substr(pos_, s.size()) != s) return false;
            pos_ += s.size();
            return true;
        };
        if (take(":")) return Mark::Colon;
        if (take("\xC2\xB0") || take("\xC2\xBA") || take("d")) return Mark::Degree;
        // Two apostrophes must be tried before one, or 15'' would be read as minutes with a stray
        // mark behind.
        if (take("''") || take("\"") || take("\xE2\x80\xB3") || take("\xE2\x80\x9D"))
            return Mark::Second;
        if (take("'") || take("\xE2\x80\xB2") || take("\xE2\x80\x99") || take("m"))
            return Mark::Minute;
        // "s" counts only after the third number; the other marks are taken anywhere and put to
        // the test in Sexagesimal.
        if (index == 2 && take("s")) return Mark::Second;
        return Mark::None;
    }

    // +1 or -1 for a hemisphere letter, 0 for none. Lower case counts before the value, and
    // after it except "s", which there is the seconds mark.
    int Hemisphere(char letter, bool before) const {
        if (!before && letter == 's') return 0;
        const char c = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
        const bool latitude = c == 'N' || c == 'S';
        const bool longitude = c == 'E' || c == 'W';
        if (!latitude && !longitude) return 0;
        // A letter of the other axis is an error rather than no letter, so that a swapped
        // longitude and latitude are reported as such.
        if (latitude != (axis_ == AngleAxis::Latitude)) {
            Fail(std::string("has the hemisphere letter ") + c + " where a " +
                     (axis_ == AngleAxis::Latitude ? "latitude" : "longitude") + " is expected",
                 axis_ == AngleAxis::Latitude ? "angle-letter-latitude-expected"
                                              : "angle-letter-longitude-expected",
                 std::string(1, c));
        }
        return c == 'S' || c == 'W' ? -1 : 1;
    }

    void SkipBlanks() {
        while (pos_ < body_.size() && (body_[pos_] == ' ' || body_[pos_] == '\t')) ++pos_;
    }

    // `whyKey` and `letter` say `why` for a front end that words it itself.
    [[noreturn]] void Fail(const std::string& why = "", const char* whyKey = nullptr,
                           const std::string& letter = {}) const {
        const bool latitude = axis_ == AngleAxis::Latitude;
        MessageParts parts{{latitude ? "not-a-latitude" : "not-a-longitude", {std::string(text_)}}};
        if (whyKey)
            parts.push_back({whyKey, letter.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{letter}});
        throw Error("'" + std::string(text_) + "' is not a valid " +
                        (latitude ? "latitude" : "longitude") + (why.empty() ? "" : ": it " + why),
                    std::move(parts));
    }

    // The text as given, blanks and letter included, for the messages; body_ is the part being
    // read and pos_ its next unread byte.
    std::string_view text_;
    AngleAxis axis_;
    std::string_view body_;
    size_t pos_ = 0;
};

}  // namespace

// Narrower than what ReadAngle accepts: 25d30m holds neither mark and gives false.
bool HoldsAngleMarks(std::string_view text) {
    // One pass for ':' and the degree sign's two bytes: this runs on every value read.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':') return true;
        if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xB0') return true;
    }
    return false;
}

Extended ReadAngle(std::string_view text, AngleAxis axis) { return AngleReader(text, axis).Read(); }

std::string WriteAngle(Extended degrees, AngleStyle style, AngleAxis axis,
                       std::string_view degreeSign) {
    const bool negative = degrees < 0;
    const Extended magnitude = negative ? -degrees : degrees;
    const bool seconds = style == AngleStyle::DegreesMinutesSeconds;
    const int decimals = seconds ? kSecondDecimals : kMinuteDecimals;
    long long unit = 1;  // units of the last decimal per minute or second
    for (int i = 0; i < decimals; ++i) unit *= 10;
    // For seconds, 3600 * 10000 = 36000000 units make a degree; for minutes, 60 * 1000000 =
    // 60000000.
    const long long perDegree = (seconds ? 3600 : 60) * unit;
    // One rounding, in units of the last decimal written, so that no part can show 60.
    const long long total = std::llroundl(magnitude * static_cast<Extended>(perDegree));
    const long long whole = total / perDegree;
    long long rest = total % perDegree;
    char buffer[64];
    std::string text = std::to_string(whole);
    text += degreeSign;
    if (seconds) {
        // For 121°30'15.24" the rest is 18152400: 30 minutes of 600000 leave 152400, which is 15
        // seconds and 2400 units, written 15.2400.
        const long long minutes = rest / (60 * unit);
        rest %= 60 * unit;
        std::snprintf(buffer, sizeof buffer, "%02lld'%02lld.%0*lld\"", minutes, rest / unit,
                      decimals, rest % unit);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02lld.%0*lld'", rest / unit, decimals, rest % unit);
    }
    text += buffer;
    // A negative value that rounds to zero is written N or E, so that zero has one form.
    const bool south = negative && total != 0;
    text += axis == AngleAxis::Latitude ? (south ? 'S' : 'N') : (south ? 'W' : 'E');
    return text;
}

}  // namespace kestrome
