#include "table/table_work.h"

namespace kestrome {

void TableWork::Convert(std::string_view input, bool fileStart, ConvertedRows& out) const {
    // A file that has its own mark keeps it (and is not read for it).
    if (fileStart && byteOrderMark_ && !input.starts_with(kUtf8ByteOrderMark))
        out.Text += kUtf8ByteOrderMark;
    rows_.Convert(input, fileStart && header_, out);
    if (note_) {
        auto at = out.Errors.begin();
        while (at != out.Errors.end() && at->Line <= note_->Line) ++at;
        out.Errors.insert(at, *note_);
    }
}

}  // namespace kestrome
