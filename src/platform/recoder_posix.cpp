/*
 * iconv does the conversion, through one descriptor that the constructor opens, ConvertSome reuses
 * for each text and the destructor closes. Output goes onto the end of the caller's string, which
 * grows until iconv stops. A character cut off at the end stays unused for the next call, while an
 * invalid one takes the string back to its old length.
 */
#include <iconv.h>

#include <cerrno>

#include "geodesy/errors.h"
#include "table/encoding.h"

namespace kestrome {
namespace {

const char* IconvName(Charset encoding) {
    switch (encoding) {
        case Charset::Utf8:
            return "UTF-8";
        case Charset::Big5:
            return "CP950";
        case Charset::Utf16Le:
            return "UTF-16LE";
        case Charset::Utf16Be:
            return "UTF-16BE";
    }
    return "UTF-8";
}

}  // namespace

struct Recoder::State {
    iconv_t Cd;
};

Recoder::Recoder(Charset from, Charset to)
    : state_(new State{iconv_open(IconvName(to), IconvName(from))}) {
    // Throwing here skips the destructor, so iconv_close never gets the failed descriptor; state_
    // frees itself.
    if (state_->Cd == reinterpret_cast<iconv_t>(-1))
        throw Error(std::string("no conversion from ") + IconvName(from) + " to " + IconvName(to));
}

Recoder::~Recoder() { iconv_close(state_->Cd); }

size_t Recoder::ConvertSome(std::string_view in, std::string& out) {
    const iconv_t cd = state_->Cd;
    // Back to the initial state, since an earlier text may have stopped midway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    const size_t start = out.size();
    for (;;) {
        const size_t old = out.size();
        out.resize(old + left * 2 + 16);
        char* dst = out.data() + old;
        size_t room = out.size() - old;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.resize(out.size() - room);
        if (r != static_cast<size_t>(-1)) break;
        // src and left have moved on, so the next round continues from there with fresh room.
        if (errno == E2BIG) continue;
        if (errno == EINVAL) break;  // a character cut off at the end
        out.resize(start);
        return std::string::npos;
    }
    return in.size() - left;
}

}  // namespace kestrome
