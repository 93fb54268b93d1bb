#pragma once
// Table mode's conversion of one file's chunks of rows.
#include <optional>
#include <string_view>
#include <utility>

#include "table/point_codec.h"
#include "table/table_rows.h"
#include "text/file_text.h"

namespace kestrome {

// One file's rows: its codec (the degree mark is in the file's encoding) and layout.
class TableWork : public ChunkWork {
  public:
    TableWork(const PointFormat& format, const TableLayout& layout, bool header, Charset working,
              Charset output, Charset source, bool byteOrderMark)
        : codec_(format),
          rows_(codec_, layout, working, output, source),
          header_(header),
          byteOrderMark_(byteOrderMark) {}

    void Convert(std::string_view input, bool fileStart, ConvertedRows& out) const override;

    // A message about one line of the chunks this work converts.
    void SetNote(RowError note) { note_ = std::move(note); }

  private:
    static constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
    PointCodec codec_;
    TableRows rows_;
    bool header_;
    bool byteOrderMark_;  // the output asks for a UTF-8 mark, and this is its first file
    std::optional<RowError> note_;
};

}  // namespace kestrome
