// Table mode's pieces: angles read and written, fields located for byte-exact rewriting,
// delimiters and encodings found, EPSG names, and projecting about another central meridian.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geodesy/chains.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/errors.h"
#include "table/angle.h"
#include "table/encoding.h"
#include "table/epsg.h"
#include "table/fields.h"
#include "table/table_rows.h"
#include "table/point_checks.h"
#include "table/zones.h"

namespace kestrome {
namespace {

// Calls the table code's functions directly, without running the program, and checks them mostly
// through lists of small cases. The checks follow a table's way in: finding the encoding and the
// delimiter, cutting text into records and fields, telling a header from data, and reading angles.
// Others cover EPSG codes, the choice of central meridian and the rules behind warnings. Exact
// comparison is used where results must agree to the last bit, so the helper here has to add
// degrees, minutes and seconds by the same formula as the reader. The tests share no state and can
// run in any order.
constexpr Extended Dms(Extended d, Extended m, Extended s) { return d + m / 60 + s / 3600; }

TEST(AngleTest, ReadsEveryWrittenForm) {
    struct Case {
        const char* Text;
        AngleAxis Axis;
        Extended Value;
    };
    // Literals are split after a degree sign or prime when a digit follows, because a hex escape
    // would otherwise swallow that digit. W and S negate the value in either position. In
    // "25d02m11.8s" the s marks seconds and the value is positive; only a further S, as in
    // "25d02m11.8sS", makes it south.
    const Case cases[] = {
        {"121.5", AngleAxis::Longitude, 121.5L},
        {" -23.25 ", AngleAxis::Latitude, -23.25L},
        {"1.215E2", AngleAxis::Longitude, 121.5L},
        {"121\xC2\xB0"
         "30'15.24\"E",
         AngleAxis::Longitude, Dms(121, 30, 15.24L)},
        {"121\xC2\xB0 30' 15.24\" W", AngleAxis::Longitude, -Dms(121, 30, 15.24L)},
        {"E121\xC2\xB0"
         "30.254'",
         AngleAxis::Longitude, Dms(121, 30.254L, 0)},
        {"25:02:11.8N", AngleAxis::Latitude, Dms(25, 2, 11.8L)},
        {"25:02.5", AngleAxis::Latitude, Dms(25, 2.5L, 0)},
        {"S 25:02", AngleAxis::Latitude, -Dms(25, 2, 0)},
        {"-25:02:11.8", AngleAxis::Latitude, -Dms(25, 2, 11.8L)},
        {"25d02m11.8s", AngleAxis::Latitude, Dms(25, 2, 11.8L)},
        {"25d02m11.8sS", AngleAxis::Latitude, -Dms(25, 2, 11.8L)},
        {"121\xC2\xB0"
         "30\xE2\x80\xB2"
         "15\xE2\x80\xB3",
         AngleAxis::Longitude, Dms(121, 30, 15)},
        {"121\xC2\xB0"
         "30'15''",
         AngleAxis::Longitude, Dms(121, 30, 15)},
        {"121\xC2\xB0", AngleAxis::Longitude, 121},
        {"23.5n", AngleAxis::Latitude, 23.5L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ReadAngle(c.Text, c.Axis), c.Value);  // bit for bit: D + M/60 + S/3600
    }
}

TEST(AngleTest, RejectsWhatIsNotAnAngle) {
    // Minutes and seconds have to stay below 60, and only the last part may have a fraction. A
    // sign together with a hemisphere letter is refused, as are a part with no mark after a degree
    // sign, a fourth part, seconds without minutes, and a blank inside a number.
    const std::vector<std::string> bad = {"",
                                          "abc",
                                          "121:60",
                                          "121:30:60",
                                          "121\xC2\xB0"
                                          "60'",
                                          "121.5:30",
                                          "121:30.5:10",
                                          "-121W",
                                          "25N",
                                          "121\xC2\xB0"
                                          "30",
                                          "121:30:15:5",
                                          "121\xC2\xB0 15\"",
                                          "1 21"};
    // All are read as longitudes, which is why "25N" belongs in the list although it is a good
    // latitude.
    for (const std::string& text : bad) {
        EXPECT_THROW(ReadAngle(text, AngleAxis::Longitude), Error) << text;
    }
    // EXPECT_THROW cannot see the text, so the exception is caught by hand; FAIL ends the test if
    // nothing is thrown.
    try {
        ReadAngle("25:02:11.8N", AngleAxis::Longitude);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "'25:02:11.8N' is not a valid longitude: it has the hemisphere letter N "
                     "where a longitude is expected");
    }
}

TEST(AngleTest, WritesOnceRoundedAndReadsBack) {
    struct Case {
        Extended Value;
        AngleStyle Style;
        AngleAxis Axis;
        const char* Text;
    };
    // Seconds get four decimals and minutes six. For example 0.0091 degrees is 0.546 minutes,
    // written 00.546000. The last case rounds to zero and must then carry E, not the W of its tiny
    // negative value.
    const Case cases[] = {
        {121.5L, AngleStyle::DegreesMinutesSeconds, AngleAxis::Longitude,
         "121\xC2\xB0"
         "30'00.0000\"E"},
        {-25.036611111L, AngleStyle::DegreesMinutesSeconds, AngleAxis::Latitude,
         "25\xC2\xB0"
         "02'11.8000\"S"},
        // A value a hair below a whole degree carries into it instead of showing 60.
        {120.99999999999L, AngleStyle::DegreesMinutesSeconds, AngleAxis::Longitude,
         "121\xC2\xB0"
         "00'00.0000\"E"},
        {120.99999999999L, AngleStyle::DegreesMinutes, AngleAxis::Longitude,
         "121\xC2\xB0"
         "00.000000'E"},
        {23.0091L, AngleStyle::DegreesMinutes, AngleAxis::Latitude,
         "23\xC2\xB0"
         "00.546000'N"},
        {-0.0000000001L, AngleStyle::DegreesMinutesSeconds, AngleAxis::Longitude,
         "0\xC2\xB0"
         "00'00.0000\"E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteAngle(c.Value, c.Style, c.Axis), c.Text);
    }
    // Six decimals of a degree survive the trip through either written form.
    for (Extended v = 118.0L; v < 123.0L; v += 0.0371234567L) {
        for (AngleStyle style : {AngleStyle::DegreesMinutes, AngleStyle::DegreesMinutesSeconds}) {
            const Extended back =
                ReadAngle(WriteAngle(v, style, AngleAxis::Longitude), AngleAxis::Longitude);
            // The bound is half of the last written decimal of seconds: 0.00005 / 3600 is about
            // 1.39e-8 degrees, the same as 0.5e-6 / 36. Six decimals of a minute are finer, at
            // about 0.83e-8, so one bound serves both styles.
            EXPECT_LT(std::fabs(back - v), 0.5e-6L / 36) << static_cast<double>(v);
        }
    }
}

TEST(FieldsTest, LocatesFieldsForRewriting) {
    struct Case {
        const char* Record;
        char Delimiter;
        std::vector<std::string> Values;
    };
    // A closing delimiter opens one more, empty field: "P1,,23," has four. Under kBlankRuns,
    // leading and trailing blanks make no field. An empty record still has one empty field when
    // the delimiter is a comma.
    const Case cases[] = {
        {"P1,121,23", ',', {"P1", "121", "23"}},
        {"P1,,23,", ',', {"P1", "", "23", ""}},
        {"\"a,b\", \"say \"\"hi\"\"\" ,3", ',', {"a,b", "say \"hi\"", "3"}},
        {"\"two\r\nlines\";5", ';', {"two\r\nlines", "5"}},
        {"P1\t 302468.1 \t\t", '\t', {"P1", "302468.1", "", ""}},
        {"  P1   121  23 ", kBlankRuns, {"P1", "121", "23"}},
        {"121\xC2\xB0"
         "30'15\"E,x",
         ',',
         {"121\xC2\xB0"
          "30'15\"E",
          "x"}},
        {"", ',', {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Record);
        std::vector<FieldSpan> fields;
        SplitFields(c.Record, c.Delimiter, fields);
        std::vector<std::string> values;
        std::string scratch;
        const std::string_view record = c.Record;
        for (const FieldSpan& f : fields) {
            // Begin and End are offsets into the record, with End one past the last byte. The
            // value is copied into a string at once, because scratch is handed to the next call
            // again.
            values.emplace_back(FieldValue(record.substr(f.Begin, f.End - f.Begin), scratch));
        }
        EXPECT_EQ(values, c.Values);
    }
}

TEST(FieldsTest, RecordsEndOutsideQuotesOnly) {
    bool unclosed = false;
    const std::string text = "a,\"x\ny\",b\r\nnext";
    // The line feed at 4 is inside quotes, so the record ends at 9, where the CR stands. The end
    // excludes the line end itself, whose length of 2 is asked for separately.
    EXPECT_EQ(RecordEnd(text, 0, ',', unclosed), 9u);
    EXPECT_FALSE(unclosed);
    // Quoted line ends are counted apart so that line numbers stay right after a record that spans
    // several lines.
    EXPECT_EQ(InnerLineEnds(std::string_view(text).substr(0, 9)), 1u);
    EXPECT_EQ(LineEndLength(text, 9), 2u);
    // A quote inside a field (a seconds mark) opens nothing.
    EXPECT_EQ(RecordEnd("121\xC2\xB0"
                        "30'15\"E,1\n2",
                        0, ',', unclosed),
              14u);
    // With the quote still open the record runs to the end of the text, 12 bytes, and the flag
    // tells this apart from a proper end.
    EXPECT_EQ(RecordEnd("a,\"open\nrest", 0, ',', unclosed), 12u);
    EXPECT_TRUE(unclosed);
}

// Where the pipeline cuts a block: after the last whole record and its whole line end, so that
// no record, quoted line end or CR LF is split between two chunks.
TEST(FieldsTest, BlocksAreCutAfterTheLastWholeRecord) {
    struct Case {
        const char* Text;
        // Number of bytes from the start that form whole records; 0 when there is no whole record
        // yet.
        size_t Cut;
    } cases[] = {
        {"1,2\n3,4\n5,6", 8},
        {"1,2\n3,4\n", 8},
        {"1,2\r\n3,4\r\n", 10},
        {"1,2\r\n3,4\r", 5},            // the last CR may be half of CR LF
        {"1,2", 0},                        // no line end yet
        {"\"a\nb\",1\n\"c\nd", 8},     // the open quote's line end is text
        {"\"a\nb\",1\r\n\"c\",2\r", 9},  // quoted, with the CR at the end
        {"\"open\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastRecordCut(c.Text, ','), c.Cut) << c.Text;
}

TEST(TableDetectionTest, DelimiterAndColumnNames) {
    // The comma inside a tab-separated field does not win over the tabs.
    EXPECT_EQ(DetectDelimiter("ID\tE,x\tN\n1\t2\t3\n"), '\t');
    EXPECT_EQ(DetectDelimiter("ID;E;N\n1;2,5;3\n"), ';');
    EXPECT_EQ(DetectDelimiter("ID,E,N\nP1,\"a\nb\",3\n"), ',');
    EXPECT_EQ(DetectDelimiter("P1 121 23\nP2 122 24\n"), kBlankRuns);
    EXPECT_EQ(DetectDelimiter("121,23"), ',');
    // A byte order mark, quotes, outer blanks and case are ignored, but the whole name has to
    // match, so E does not find E1.
    EXPECT_TRUE(SameColumnName("\xEF\xBB\xBF \"Easting\" ", "easting"));
    EXPECT_FALSE(SameColumnName("E1", "E"));
    // The first line holds nothing but the byte order mark, so the header is taken from the line
    // after it.
    EXPECT_EQ(FirstRecordValues("\xEF\xBB\xBF\n"
                                "ID, \"X\" ,Y\n1,2,3\n",
                                ',', Charset::Utf8),
              (std::vector<std::string>{"ID", "X", "Y"}));
}

// The delimiter is the one that splits the first records into one field count, quotes
// respected: a stray row of one field or a note holding another delimiter does not decide.
TEST(TableDetectionTest, DelimiterGivesAConsistentFieldCount) {
    // The 100 comma records outnumber the 64 before them, so a count over the whole text would
    // favour the comma.
    std::string commasAfterRows;  // records after the first 64 do not count
    for (int i = 0; i < 64; ++i) commasAfterRows += "P" + std::to_string(i) + " 1 2\n";
    for (int i = 0; i < 100; ++i) commasAfterRows += "Q" + std::to_string(i) + ",1,2\n";
    struct Case {
        const char* Name;
        std::string Text;
        char Delimiter;
    };
    // An even field count does not always decide alone. In SemicolonWithDecimalCommas both
    // delimiters split each row into three fields, and the semicolon has to win; in
    // CommaAndBlanksAfterIt the comma has to win over blanks in the same way.
    const Case cases[] = {
        {"CommaWithASingleFieldRow", "ID,E,N\nP1,1,2\nP2\nP3,3,4\nP4,5,6\n", ','},
        {"CommaWithSingleFieldRowFirst", "points\nID,E,N\nP1,1,2\nP3,3,4\n", ','},
        {"BlanksWithCommasInNotes",
         "P1 302468.1 2771426.8 roof,tile\nP2 302470.0 2771430.0 wall,brick\n", kBlankRuns},
        {"BlanksWithCommaNotesOnSomeRows",
         "P1 302468.1 2771426.8 roof, north side\nP2 302470.0 2771430.0 gate\n"
         "P3 302471.0 2771431.0 well\n",
         kBlankRuns},
        {"BlanksWithQuotedCommaNotes", "P1 1 2 \"a,b\"\nP2 3 4 \"c, d, e\"\n", kBlankRuns},
        {"CommaWithBlanksInNotes", "P1,1,2,Taipei City\nP2,3,4,New Taipei\n", ','},
        {"CommaAndBlanksAfterIt", "P1, 1, 2\nP2, 3, 4\n", ','},
        {"SemicolonWithDecimalCommas", "P1;302468,11;2771426,87\nP2;302470,5;2771430,25\n", ';'},
        {"TabWithCommaNotes", "P1\t1\t2\ta,b\nP2\t3\t4\tc\n", '\t'},
        {"QuotedLineEndsAndDelimiters", "ID;E;N\n\"a;\nb\";1;2\n\"c\";3;4\n", ';'},
        {"OnlyTheFirst64Records", commasAfterRows, kBlankRuns},
        {"OneFieldEverywhere", "P1\nP2\n", kBlankRuns},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectDelimiter(c.Text), c.Delimiter) << c.Name;
}

// A header names its coordinates; a number with a typo or a decimal comma is no name.
TEST(TableDetectionTest, HeaderFieldsReadAsNames) {
    struct Case {
        const char* Value;
        // Whether the columns hold angles. A leading N or E may then be a hemisphere letter, so
        // "N25:02:11.8x" is a mistyped angle, while "N" and "East" remain names.
        bool Angles;
        bool Name;
    };
    const Case cases[] = {
        {"E", false, true},           {"TWD97_E", false, true},
        {"X97", false, true},         {"\xE7\xB6\x93\xE5\xBA\xA6", false, true},
        {"Lat(deg)", true, true},     {"N", true, true},
        {"East", true, true},         {"302468.11O", false, false},
        {"2771426,87", false, false}, {"-.5e", false, false},
        {"1E5", false, false},        {"N25:02:11.8x", true, false},
        {"E 121.5x", true, false},    {"", false, false},
        {"-", false, false},          {"#", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadsAsName(c.Value, c.Angles), c.Name) << c.Value << " " << c.Angles;
    // One field that is no name is enough to refuse the row; otherwise a first data row with a
    // typo would pass for a header and its failure would go unreported.
    const std::string_view names[] = {"E", "N"}, typo[] = {"E", "2771426.87O"};
    EXPECT_TRUE(IsHeaderRow(names, false));
    EXPECT_FALSE(IsHeaderRow(typo, false));
}

TEST(EncodingTest, DetectsAndRejectsWithoutReplacing) {
    const std::string big5 = "\xC2\x49\xB8\xB9,X,Y\r\n";  // 點號 in Big5
    EXPECT_EQ(DetectCharset(big5), Charset::Big5);
    EXPECT_EQ(DetectCharset("\xE9\xBB\x9E\xE8\x99\x9F,X"), Charset::Utf8);
    EXPECT_EQ(DetectCharset("\xE9\xBB"), Charset::Utf8);  // cut off, still UTF-8
    // Both sequences have the shape of lead and continuation bytes but are forbidden in UTF-8: the
    // first is an overlong form, the second a surrogate. A check of the bit patterns alone would
    // accept them.
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
    std::string out;
    Recoder toUtf8(Charset::Big5, Charset::Utf8);
    EXPECT_TRUE(toUtf8.Convert(big5, out));
    EXPECT_EQ(out, "\xE9\xBB\x9E\xE8\x99\x9F,X,Y\r\n");
    // A failed conversion must leave the output string as it was; the preset text shows whether
    // anything was written.
    out = "kept";
    EXPECT_FALSE(toUtf8.Convert("\xC2", out));
    EXPECT_EQ(out, "kept");
}

// The lines with bytes above 127 vote: one broken line does not make a Big5 file UTF-8, and
// a text of ASCII only tells nothing yet.
TEST(EncodingTest, DetectsFromTheLinesThatTell) {
    const std::string big5 = "\xC2\x49\xB8\xB9";
    struct Case {
        const char* Name;
        std::string Text;
        // Empty when no line tells either way, which is a different answer from UTF-8.
        std::optional<Charset> Found;
    };
    // In Big5WithOneBrokenLine two good lines outweigh one whose lead byte is followed by a comma.
    // The byte order mark outranks the vote, even against two Big5 lines. A character cut off at
    // the end of the text does not count against its encoding.
    const Case cases[] = {
        {"Ascii", "ID,E,N\n1,2,3\n", std::nullopt},
        {"Big5WithOneBrokenLine", "a," + big5 + "\nb,\xC2,\nc," + big5 + "\n", Charset::Big5},
        {"BrokenLineOnly", "a,\xC2,\n", std::nullopt},
        {"Utf8MarkDecides", "\xEF\xBB\xBFID\na," + big5 + "\nb," + big5 + "\n", Charset::Utf8},
        {"Utf8", "a,\xE9\xBB\x9E\n", Charset::Utf8},
        {"Big5CutAtTheEnd", "a," + big5 + "\nb,\xB8", Charset::Big5},
        // High bytes within the first eight and only in the last few of a longer text.
        {"Big5InTheFirstWord", "abc," + big5 + "xxxxxxxxxxxx\n", Charset::Big5},
        {"Utf8InTheLastBytes", std::string(17, 'a') + "\nb\xE9\xBB\x9E", Charset::Utf8},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectCharset(c.Text), c.Found) << c.Name;
}

TEST(EpsgTest, NamesFixDatumValuesAndZone) {
    const std::optional<EpsgSystem> s = FindEpsgSystem("epsg:3825");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Datum, Datum::Twd97);
    EXPECT_EQ(s->Form, Form::Tm2);
    EXPECT_EQ(s->CentralMeridian, 119);
    EXPECT_EQ(DescribeEpsg(*s), "EPSG:3825 (TWD97 / TM2 zone 119)");
    EXPECT_EQ(FindEpsgSystem("EPSG:3821")->Datum, Datum::Grs67);
    EXPECT_EQ(FindEpsgSystem("EPSG:4326")->Form, Form::LonLat);
    // A name without the EPSG prefix gives an empty result, so it can still be tried as something
    // else, while a prefixed code that is not supported throws.
    EXPECT_FALSE(FindEpsgSystem("twd97"));
    EXPECT_THROW(FindEpsgSystem("EPSG:3857"), Error);
    EXPECT_EQ(FindEpsgSystem("EPSG:32651")->Form, Form::Utm);
    EXPECT_EQ(FindEpsgSystem("EPSG:32651")->CentralMeridian, 51);  // a UTM code's zone
    EXPECT_EQ(FindEpsgSystem("EPSG:3822")->Datum, Datum::Twd97);
    // The lookup by values takes a zone number for UTM, so 50 finds 32650, while 121, a meridian,
    // finds nothing and gives a null pointer.
    EXPECT_EQ(FindEpsgSystem(Datum::Wgs84, Form::Utm, 50)->Code, 32650);
    EXPECT_EQ(FindEpsgSystem(Datum::Wgs84, Form::Utm, 121), nullptr);
    EXPECT_EQ(FindEpsgSystem(Datum::Wgs84, Form::Xyz, 0)->Code, 4978);
    // Pins the size of the list, so adding a system means changing this number as well.
    EXPECT_EQ(EpsgSystems().size(), 11u);
}

// Projecting about 119 in a conversion whose target meridian is 121 gives the very bits that a
// conversion on 119 gives.
TEST(ZoneTest, GridStageAboutAnotherMeridianIsBitForBit) {
    // Both chains end on a different datum, so the match does not rest on one ellipsoid.
    for (const ConversionChain* chain : {&Wgs84ToTwd97Chain, &Wgs84ToGrs67Chain}) {
        Conversion on119, on121;
        on119.Target.CentralMeridian = 119;
        on121.Target.CentralMeridian = 121;
        // Points west of the meridian, on it and east of it, including one past 120 degrees.
        for (Extended lon : {118.2L, 118.4123456789L, 119.0L, 119.6L, 119.99L, 120.4L}) {
            const GeographicPoint target{lon, 24.3L};
            const GridPoint direct = chain->GridStage(on119, target);
            // The conversion says 121, but the meridian given last decides. EXPECT_EQ allows no
            // rounding difference at all, so both ways have to do the same arithmetic in the same
            // order.
            const GridPoint moved = GridStageAbout(*chain, on121, target, 119);
            EXPECT_EQ(moved.Easting, direct.Easting) << static_cast<double>(lon);
            EXPECT_EQ(moved.Northing, direct.Northing);
        }
    }
    // Exactly 120 degrees already belongs to zone 121.
    EXPECT_EQ(AutoCentralMeridian(119.999L, 24.1L), 119);
    EXPECT_EQ(AutoCentralMeridian(120, 24.1L), 121);
    // 118.32 lies 2.68 degrees from the meridian and 119.5 only 1.5, so the limit is somewhere
    // between.
    EXPECT_TRUE(OutsideZone(118.32L, 121));
    EXPECT_FALSE(OutsideZone(119.5L, 121));
    ZoneTally total, part;
    part.Note(4);
    part.Note(9);
    total.Add(part, 100);
    total.Add(part, 200);
    EXPECT_EQ(total.Count, 4u);
    EXPECT_EQ(total.FirstLine, 104u);
}

// -m auto by island group (Matsu east of 120°E with the rest of Matsu); outside the groups the
// split at 120°E as before.
TEST(ZoneTest, AutoZoneFollowsTheIslandGroups) {
    struct Place {
        const char* Name;
        Extended Lon, Lat;
        double Zone;
    };
    // Pairs show that longitude alone is not enough. Beigan at exactly 120 takes 119, while the
    // strait at 120 takes 121; Dongyin at 120.49 takes 119, while open sea on the same latitude at
    // 120.7 takes 121.
    const Place places[] = {
        {"Dongyin", 120.49L, 26.37L, 119},
        {"Beigu Islet", 120.476L, 26.383L, 119},
        {"Beigan", 120.0L, 26.22L, 119},
        {"Nangan", 119.95L, 26.16L, 119},
        {"Juguang", 119.95L, 25.96L, 119},
        {"Magong", 119.5664L, 23.5654L, 119},
        {"Huayu", 119.32L, 23.40L, 119},
        {"Kinmen", 118.32L, 24.43L, 119},
        {"Dongding", 118.23L, 24.16L, 119},
        {"Wuqiu", 119.45L, 24.99L, 119},
        {"Taipei 101", 121.5645L, 25.034L, 121},
        {"Waisanding", 120.10L, 23.48L, 121},
        {"Lanyu", 121.55L, 22.04L, 121},
        {"Qixingyan", 120.81L, 21.75L, 121},
        {"Pengjia", 122.08L, 25.63L, 121},
        {"Diaoyutai", 123.47L, 25.74L, 121},
        {"Strait west of 120E", 119.999L, 24.1L, 119},
        {"Strait at 120E", 120, 24.1L, 121},
        {"Sea east of Dongyin", 120.7L, 26.37L, 121},
        {"Pratas", 116.72L, 20.70L, 119},
    };
    for (const Place& p : places) EXPECT_EQ(AutoCentralMeridian(p.Lon, p.Lat), p.Zone) << p.Name;
    // The second argument is the word placed before the last of several groups; a single group is
    // returned without it.
    EXPECT_EQ(ZoneAreaGroups(119, "and"), "Penghu, Kinmen and Matsu");
    EXPECT_EQ(ZoneAreaGroups(121, "or"), "Taiwan");
}

// The rules behind the warnings about usual mistakes.
TEST(PointCheckTest, InputMistakesAndTheArea) {
    struct Input {
        Extended E, N;
        PointCheck Want;
    };
    // Swapped needs an easting above 1000000 and a northing below it: 1000000.5 counts, exactly
    // 1000000 does not, and two large values do not either. Degrees needs both values within 180
    // of zero, ends included, so 180.5 with 23 is no longer taken for degrees.
    const Input inputs[] = {
        {249158.64L, 2544489.37L, PointCheck::None},
        {2544489.37L, 249158.64L, PointCheck::Swapped},
        {1000000.5L, 999999, PointCheck::Swapped},
        {1000000, 999999, PointCheck::None},
        {2544489.37L, 2544489.37L, PointCheck::None},
        {121.5L, 25.03L, PointCheck::Degrees},
        {-180, 180, PointCheck::Degrees},
        {180.5L, 23, PointCheck::None},
        {0, 0, PointCheck::Degrees},
    };
    for (const Input& i : inputs)
        EXPECT_EQ(Tm2InputCheck(i.E, i.N), i.Want) << static_cast<double>(i.E);

    struct Place {
        const char* Name;
        double Lon, Lat;
        bool Outside;
    };
    // The points off Hualien and south of Eluanbi bracket the margin around the coast: 45 km out
    // is still inside, 60 and 70 km are not. NAN has to come out as outside; comparisons with it
    // are false, so a test for being beyond a limit would let it through.
    const Place places[] = {
        {"Taipei", 121.56, 25.03, false},       {"Eluanbi", 120.85, 21.90, false},
        {"Orchid Island", 121.55, 22.04, false}, {"Pengjia", 122.08, 25.63, false},
        {"Makung", 119.58, 23.57, false},       {"Kinmen", 118.32, 24.43, false},
        {"Wuqiu", 119.45, 24.99, false},        {"Dongyin", 120.50, 26.37, false},
        {"45 km off Hualien", 122.06, 23.97, false},
        {"Hong Kong", 114.17, 22.32, true},     {"Naha", 127.68, 26.21, true},
        {"Shanghai", 121.47, 31.23, true},      {"Pratas", 116.72, 20.70, true},
        {"Manila", 120.98, 14.60, true},        {"60 km south of Eluanbi", 120.85, 21.34, true},
        {"70 km east of Hualien", 122.3, 23.97, true},
        {"Not a number", NAN, 23, true},
    };
    for (const Place& p : places) EXPECT_EQ(OutsideArea(p.Lon, p.Lat), p.Outside) << p.Name;

    // A mistaken input is counted as that alone; the zone only for a point in the area.
    EXPECT_EQ(CheckPoint(PointCheck::Swapped, 135, 35, ZoneFit::OutsideZone), PointCheck::Swapped);
    // The point misses both the area and the zone, and only the area is reported.
    EXPECT_EQ(CheckPoint(PointCheck::None, 135, 35, ZoneFit::OutsideZone), PointCheck::OutsideArea);
    // Here the point is inside the area, so the zone that does not fit is what remains to report.
    EXPECT_EQ(CheckPoint(PointCheck::None, 118.32, 24.43, ZoneFit::OutsideZone),
              PointCheck::OutsideZone);
    EXPECT_EQ(CheckPoint(PointCheck::None, 121.5, 25, ZoneFit::Fits), PointCheck::None);

    struct Header {
        const char* Name;
        Datum From;
        bool Warned;
    };
    // A warning needs a datum number in the name that contradicts the source datum. X97 warns when
    // reading Grs67, not when reading Twd97 or Wgs84. The number has to stand by itself, so X970
    // does not count as 97.
    const Header headers[] = {
        {"X97", Datum::Grs67, true},     {"y97", Datum::Grs67, true},
        {"TWD97_E", Datum::Grs67, true}, {"\xE7\xB8\xB1X97", Datum::Grs67, true},
        {"X67", Datum::Grs67, false},    {"X970", Datum::Grs67, false},
        {"TWD67", Datum::Twd97, true},   {"GRS67 N", Datum::Twd97, true},
        {"E97", Datum::Twd97, false},    {"X97", Datum::Wgs84, false},
        {"Easting", Datum::Grs67, false},
    };
    // An empty text means there is nothing to warn about, hence the negation.
    for (const Header& h : headers)
        EXPECT_EQ(HeaderDatumWarning(h.Name, h.From).empty(), !h.Warned) << h.Name;
}

}  // namespace
}  // namespace kestrome
