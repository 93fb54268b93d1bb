/*
 * Turns a job's message record into text in the window's language. JobMessageText walks the
 * record's parts in order, finds each part's key in kTemplates, has Qt translate that template,
 * lets Filled put the part's values into it and appends the result. The answer is all or nothing:
 * a record with no parts, a key that is not in the table or a counted part without values gives
 * the record's own text, so the two wordings never mix in one message. The table is constant and
 * nothing is kept between calls.
 */
#include "pages/job_messages.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <iterator>

namespace kestrome {
namespace {

// One row of the table. The search runs from the top, so of two rows with the same key the first
// wins. A template may use its values in any order and more than once: "longitude-off-meridian"
// has %3 before %2, and "plane-meridian" has %2 twice.
struct Template {
    const char* Key;
    // The untranslated literal: the NOOP macros only mark it for extraction. The translation is
    // looked up at each call, so the wording follows the translator installed at that moment.
    const char* Text;      // %1, %2 … the part's values in order
    // Goes with the entries marked by QT_TRANSLATE_N_NOOP. The count is taken off before the rest
    // are numbered, so %1 is the second value here: in "auto-zones" the values 5 and 8 give 5 for
    // %n and 8 for %1.
    bool Counted = false;  // the first value is a count, %n, which chooses the plural form
};

// The one place where the job's message keys get their words. A part after the first starts
// with its own separator, as the English text does.
const Template kTemplates[] = {
    // A row's values.
    {"not-a-number", QT_TRANSLATE_NOOP("JobMessages", "%1 不是有效的數值")},
    {"decimal-comma", QT_TRANSLATE_NOOP("JobMessages", "：小數逗號不會讀取，小數點是 '.'")},
    {"not-a-latitude", QT_TRANSLATE_NOOP("JobMessages", "'%1' 不是有效的緯度")},
    {"not-a-longitude", QT_TRANSLATE_NOOP("JobMessages", "'%1' 不是有效的經度")},
    {"angle-sign-and-letter", QT_TRANSLATE_NOOP("JobMessages", "：同時有正負號與半球字母")},
    {"angle-decimals-before-last", QT_TRANSLATE_NOOP("JobMessages", "：最後一段之前就有小數")},
    {"angle-minutes-60", QT_TRANSLATE_NOOP("JobMessages", "：分為 60 以上")},
    {"angle-seconds-60", QT_TRANSLATE_NOOP("JobMessages", "：秒為 60 以上")},
    {"angle-letter-latitude-expected",
     QT_TRANSLATE_NOOP("JobMessages", "：在應為緯度之處有半球字母 %1")},
    {"angle-letter-longitude-expected",
     QT_TRANSLATE_NOOP("JobMessages", "：在應為經度之處有半球字母 %1")},
    {"zone-not-119-121", QT_TRANSLATE_NOOP("JobMessages", "分帶 %1 既不是 119 也不是 121")},
    {"unclosed-quote", QT_TRANSLATE_NOOP("JobMessages", "有個引號欄位到檔案結尾仍未結束")},
    {"not-big5", QT_TRANSLATE_NOOP("JobMessages", "這一行有不合 Big5 的位元組")},
    {"not-utf16", QT_TRANSLATE_NOOP("JobMessages", "這一行有不合 UTF-16 的位元組")},
    {"not-utf8", QT_TRANSLATE_NOOP("JobMessages", "這一行有不合 UTF-8 的位元組")},
    {"not-utf8-but-big5", QT_TRANSLATE_NOOP("JobMessages",
                                            "這一行有不合 UTF-8 但合於 Big5 的位元組；"
                                            "檔案若是 Big5，請以 --encoding big5 再轉換一次")},
    {"missing-field", QT_TRANSLATE_NOOP("JobMessages", "這一列只有 %1 個欄位，缺少第 %2 欄")},
    {"empty-field", QT_TRANSLATE_NOOP("JobMessages", "第 %1 欄沒有值")},
    {"text-after-nul", QT_TRANSLATE_NOOP("JobMessages", "NUL 位元組之後的文字未讀取")},
    {"header-names-twd97", QT_TRANSLATE_NOOP("JobMessages",
                                             "欄位 '%1' 寫的是 TWD97，但 FROM 把值當作 TWD67 讀取；"
                                             "值若是 TWD97，FROM 請選 twd97")},
    {"header-names-twd67", QT_TRANSLATE_NOOP("JobMessages",
                                             "欄位 '%1' 寫的是 TWD67，但 FROM 把值當作 TWD97 讀取；"
                                             "值若是 TWD67，FROM 請選 twd67")},
    // The conversion of a point.
    {"latitude-out-of-range", QT_TRANSLATE_NOOP("JobMessages", "緯度 %1 超出範圍 (%2 至 %3)")},
    {"meridian-out-of-range", QT_TRANSLATE_NOOP("JobMessages", "中央經線 %1 超出範圍 (%2 至 %3)")},
    {"dx-out-of-range", QT_TRANSLATE_NOOP("JobMessages", "三參數 dX %1 超出範圍 (%2 至 %3)")},
    {"dy-out-of-range", QT_TRANSLATE_NOOP("JobMessages", "三參數 dY %1 超出範圍 (%2 至 %3)")},
    {"dz-out-of-range", QT_TRANSLATE_NOOP("JobMessages", "三參數 dZ %1 超出範圍 (%2 至 %3)")},
    {"longitude-off-meridian",
     QT_TRANSLATE_NOOP("JobMessages", "經度 %1 距中央經線 %3 超過 %2 度")},
    {"northing-beyond-pole", QT_TRANSLATE_NOOP("JobMessages", "北坐標 %1 超過極點")},
    {"invalid-operation", QT_TRANSLATE_NOOP("JobMessages", "無效的浮點運算")},
    {"division-by-zero", QT_TRANSLATE_NOOP("JobMessages", "浮點運算除以零")},
    {"overflow", QT_TRANSLATE_NOOP("JobMessages", "浮點運算溢位")},
    // Written in Big5.
    {"big5-cannot-hold-it",
     QT_TRANSLATE_NOOP("JobMessages",
                       "Big5 無法表示 %1：寫成 '?'；--output-encoding utf-8 可保留")},
    {"big5-cannot-hold-them",
     QT_TRANSLATE_NOOP("JobMessages",
                       "Big5 無法表示 %1：都寫成 '?'；--output-encoding utf-8 可保留")},
    {"then-big5-cannot-hold-it",
     QT_TRANSLATE_NOOP("JobMessages",
                       "；Big5 無法表示 %1：寫成 '?'；--output-encoding utf-8 可保留")},
    {"then-big5-cannot-hold-them",
     QT_TRANSLATE_NOOP("JobMessages",
                       "；Big5 無法表示 %1：都寫成 '?'；--output-encoding utf-8 可保留")},
    // A file's points, counted.
    {"swapped",
     QT_TRANSLATE_N_NOOP("JobMessages",
                         "%n 點的 E 大於 1000000 m 而 N 小於它 (第一個在第 %1 行)："
                         "E 與 N 似乎對調了 (TM2 的行先寫 E)"),
     true},
    {"degrees-as-tm2",
     QT_TRANSLATE_N_NOOP("JobMessages",
                         "%n 個當作 TM2 讀取的點兩個值都在 -180 與 180 之間 "
                         "(第一個在第 %1 行)：似乎是經緯度；經緯度請用 -i lonlat"),
     true},
    {"point-numbers",
     QT_TRANSLATE_N_NOOP("JobMessages",
                         "%n 行以整數開頭，其後兩個值像是 TM2 的 E 與 N "
                         "(第一個在第 %1 行)：讀作 E、N 與高程；第一個值若是點號，"
                         "請用 --columns 2,3"),
     true},
    {"outside-area",
     QT_TRANSLATE_N_NOOP("JobMessages",
                         "%n 點距台灣、澎湖、金門及馬祖超過 50 公里 "
                         "(第一個在第 %1 行)；請檢查 FROM、TO、-i 與 -m"),
     true},
    {"outside-zone",
     QT_TRANSLATE_N_NOOP("JobMessages",
                         "%n 點距所用的中央經線超過經度 1.5 度 (第一個在第 %1 行)；"
                         "澎湖、金門及馬祖用 -m 119 (經緯度輸入也可用 -m auto)"),
     true},
    {"area-of-west-zone",
     QT_TRANSLATE_N_NOOP("JobMessages",
                         "%n 點位於澎湖、金門或馬祖，卻以另一個分帶轉換 "
                         "(第一個在第 %1 行)；澎湖、金門及馬祖用 -m 119 "
                         "(經緯度輸入也可用 -m auto)"),
     true},
    {"area-of-east-zone",
     QT_TRANSLATE_N_NOOP("JobMessages",
                         "%n 點位於台灣，卻以另一個分帶轉換 (第一個在第 %1 行)；"
                         "台灣用 -m 121 (經緯度輸入也可用 -m auto)"),
     true},
    {"auto-zones",
     QT_TRANSLATE_N_NOOP("JobMessages",
                         "-m auto 把 %n 點投影在 119 分帶、%1 點在 121 分帶，"
                         "而單純的行無法分辨；請用 --columns 1,2 --append "
                         "加上各點的分帶"),
     true},
    // Files.
    {"cannot-open", QT_TRANSLATE_NOOP("JobMessages", "無法開啟檔案 %1")},
    {"cannot-open-because", QT_TRANSLATE_NOOP("JobMessages", "無法開啟檔案 %1：%2")},
    {"cannot-create", QT_TRANSLATE_NOOP("JobMessages", "無法建立檔案 %1：%2")},
    {"cannot-read", QT_TRANSLATE_NOOP("JobMessages", "無法讀取檔案 %1：%2")},
    {"cannot-write", QT_TRANSLATE_NOOP("JobMessages", "無法寫入檔案 %1：%2")},
    {"cannot-write-file", QT_TRANSLATE_NOOP("JobMessages", "無法寫入檔案 %1")},
    {"output-is-input", QT_TRANSLATE_NOOP("JobMessages", "輸出檔 %1 也是輸入檔 %2")},
    {"output-is-transform-file",
     QT_TRANSLATE_NOOP("JobMessages", "輸出檔 %1 也是 --transform 的參數檔 %2")},
    {"cancelled", QT_TRANSLATE_NOOP("JobMessages", "已取消：輸出檔未寫入")},
    // Choices that do not go together.
    {"plane-not-wgs84",
     QT_TRANSLATE_NOOP("JobMessages", "%1 只在 grs67 與 twd97 之間轉換，不含 wgs84")},
    {"plane-within-datum",
     QT_TRANSLATE_NOOP("JobMessages", "%1 在 grs67 與 twd97 之間轉換，不在同一基準之內")},
    {"plane-not-tm2",
     QT_TRANSLATE_NOOP("JobMessages", "%1 用於 TM2 坐標：請勿用 -i lonlat 與 -t lonlat")},
    {"plane-meridian", QT_TRANSLATE_NOOP("JobMessages", "%1 適用於中央經線 %2 (請用 -m %2)")},
    {"plane-target-meridian",
     QT_TRANSLATE_NOOP("JobMessages",
                       "%1 的兩個坐標網都須用中央經線 %2 (請勿用 --target-meridian)")},
    {"plane-stages", QT_TRANSLATE_NOOP("JobMessages", "%1 沒有可寫出的轉換階段 (請勿用 --stages)")},
    {"transformation-needs-grs67",
     QT_TRANSLATE_NOOP("JobMessages", "%1 連結 grs67 與 wgs84 或 twd97：FROM 或 TO 必須是 grs67")},
    {"transformation-within-datum",
     QT_TRANSLATE_NOOP("JobMessages", "%1 連結 grs67 與 wgs84 或 twd97，不在同一基準之內")},
};

// %1 … %9 replaced by `values` in one pass, so that a value holding "%2" stays as it is.
QString Filled(const QString& text, const QStringList& values) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The i + 1 test keeps a '%' at the very end from looking past the text. Only one digit is
        // read, so "%12" is %1 followed by a plain '2', and "%0" stays as written.
        if (c == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const int n = text[i + 1].digitValue() - 1;
            // A marker without a value is kept: control falls to the copy below, which writes the
            // '%', and the next pass writes the digit. With two values, "%3" therefore comes out
            // as "%3".
            if (n < values.size()) {
                out += values[n];
                // Moves onto the digit, and the loop's own step then moves past it; otherwise the
                // digit would be printed after the value.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

// With no translation installed, the parts "not-a-latitude" with the value 23 75 and
// "angle-seconds-60" with none give "'23 75' 不是有效的緯度：秒為 60 以上".
QString JobMessageText(const jobs::JobMessage& message) {
    const QString english = QString::fromStdString(message.Text);
    if (message.Parts.empty()) return english;
    QString text;
    for (const MessagePart& part : message.Parts) {
        const auto t = std::find_if(std::begin(kTemplates), std::end(kTemplates),
                                    [&](const Template& entry) { return part.Key == entry.Key; });
        // Returning here drops whatever earlier parts have already added to `text`. The check for
        // empty Args also protects takeFirst below, which must not be called on an empty list. Too
        // few values for the other markers is not checked; Filled leaves those markers in place.
        if (t == std::end(kTemplates) || (t->Counted && part.Args.empty())) return english;
        QStringList values;
        for (const std::string& value : part.Args) values << QString::fromStdString(value);
        // A negative count tells Qt that there is none: no plural form is chosen and a %n would
        // stay as it is.
        int count = -1;
        // Takes the count and moves the rest down one place. For "swapped" with the values 3 and
        // 17, count is 3 and 17 becomes %1. A value that is not an integer counts as 0.
        if (t->Counted) count = values.takeFirst().toInt();
        // Translation has to come before filling, because the lookup goes by the template with its
        // markers still in it. The context must be the one named in the table's macros, or the
        // lookup misses and the source text comes back. Qt replaces %n itself; Filled sees only
        // the numbered markers.
        text += Filled(QCoreApplication::translate("JobMessages", t->Text, nullptr, count), values);
    }
    return text;
}

}  // namespace kestrome
