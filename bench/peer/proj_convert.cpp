// The whole-process peer of kestrome-convert built on PROJ's C API: reads a point file in
// blocks, parses each line with std::from_chars, transforms arrays of points with
// proj_trans_generic and writes them with std::to_chars at the decimals kestrome-convert
// shows for the same direction.
//
//   proj_convert FROM TO [FILE]        FROM, TO: wgs84 | grs67 | twd97; no FILE: standard input
//   proj_convert FROM TO --describe    prints the operation PROJ chose
//
// GRS67 and TWD97 are TM2 grids (central meridian 121); WGS84 is longitude/latitude. TWD97
// carries a small non-zero +towgs84, so PROJ runs the Cartesian steps of a datum change as
// kestrome does rather than a null one.
#include <proj.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* Definition(std::string_view datum) {
    if (datum == "grs67")
        return "+proj=tmerc +lon_0=121 +k=0.9999 +x_0=250000 +ellps=aust_SA "
               "+towgs84=-752,-358,-179 +type=crs";
    if (datum == "twd97")
        return "+proj=tmerc +lon_0=121 +k=0.9999 +x_0=250000 +ellps=GRS80 "
               "+towgs84=0.0067,0.0061,-0.0185 +type=crs";
    if (datum == "wgs84") return "+proj=longlat +datum=WGS84 +type=crs";
    return nullptr;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

constexpr size_t kBlock = 1 << 20;

struct Batch {
    std::vector<double> x, y, z;
    std::vector<char> valid;  // lines without two numbers give an empty line
    void Clear() { x.clear(), y.clear(), z.clear(), valid.clear(); }
};

// Parses one line: two or three numbers separated by blanks or commas.
void ParseLine(const char* p, const char* end, Batch& b) {
    double v[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        while (p < end && IsSeparator(*p)) ++p;
        if (p == end) break;
        auto [next, ec] = std::from_chars(p, end, v[count]);
        if (ec != std::errc()) break;
        ++count;
        p = next;
    }
    b.x.push_back(v[0]);
    b.y.push_back(v[1]);
    b.z.push_back(v[2]);
    b.valid.push_back(count >= 2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || !Definition(argv[1]) || !Definition(argv[2])) {
        std::fprintf(stderr, "usage: %s wgs84|grs67|twd97 wgs84|grs67|twd97 [FILE|--describe]\n",
                     argv[0]);
        return 2;
    }
    const std::string_view from = argv[1], to = argv[2];
    PJ_CONTEXT* context = proj_context_create();
    PJ* op = proj_create_crs_to_crs(context, Definition(from), Definition(to), nullptr);
    if (!op) {
        std::fprintf(stderr, "PROJ: %s\n", proj_errno_string(proj_context_errno(context)));
        return 2;
    }
    if (argc > 3 && std::string_view(argv[3]) == "--describe") {
        PJ_PROJ_INFO info = proj_pj_info(op);
        std::printf("%s\n", info.definition ? info.definition : "?");
        return 0;
    }
    std::FILE* in =
        argc > 3 && std::string_view(argv[3]) != "-" ? std::fopen(argv[3], "rb") : stdin;
    if (!in) {
        std::perror(argv[3]);
        return 2;
    }
    // The decimals kestrome-convert shows: degrees 6, TM2 from WGS84 2, TM2 between grids 3.
    const int decimals = to == "wgs84" ? 6 : from == "wgs84" ? 2 : 3;

    std::vector<char> buffer(kBlock * 2);
    std::vector<char> out;
    size_t held = 0;
    Batch batch;
    bool atEnd = false;
    while (!atEnd) {
        const size_t n = std::fread(buffer.data() + held, 1, kBlock, in);
        held += n;
        atEnd = n == 0;
        // Complete lines only, unless the file has ended.
        size_t cut = held;
        if (!atEnd)
            while (cut > 0 && buffer[cut - 1] != '\n') --cut;
        batch.Clear();
        const char* p = buffer.data();
        const char* end = p + cut;
        while (p < end) {
            const char* eol = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* lineEnd = eol ? eol : end;
            ParseLine(p, lineEnd, batch);
            p = eol ? eol + 1 : end;
        }
        std::memmove(buffer.data(), buffer.data() + cut, held - cut);
        held -= cut;
        if (!atEnd && cut == 0 && held + kBlock > buffer.size()) buffer.resize(buffer.size() * 2);

        const size_t count = batch.x.size();
        if (count == 0) continue;
        proj_trans_generic(op, PJ_FWD, batch.x.data(), sizeof(double), count, batch.y.data(),
                           sizeof(double), count, batch.z.data(), sizeof(double), count, nullptr, 0,
                           0);
        out.resize(count * 64);
        char* o = out.data();
        for (size_t i = 0; i < count; ++i) {
            if (batch.valid[i]) {
                o = std::to_chars(o, o + 32, batch.x[i], std::chars_format::fixed, decimals).ptr;
                *o++ = ' ';
                o = std::to_chars(o, o + 32, batch.y[i], std::chars_format::fixed, decimals).ptr;
            }
            *o++ = '\n';
        }
        std::fwrite(out.data(), 1, o - out.data(), stdout);
    }
    proj_destroy(op);
    proj_context_destroy(context);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
