#pragma once
// The point grid of a batch page: the rows of a loaded point file, held once and compactly.
//
// A million-line file must load in about a second and cost tens of megabytes, so the values
// are kept as one byte buffer with the offsets of each value, not as a string per cell. The
// view asks for the cells it shows, and the model makes their text on demand.
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/point_file.h"

namespace kestrome {

// The values of a grid: row r holds First(r) and Second(r), as split from the file (bytes of
// the file's text, unchanged).
class PointRows {
  public:
    PointRows() = default;
    explicit PointRows(const std::vector<PointRow>& rows);
    // `count` rows whose cells are all empty, row numbers included: the grid before any load.
    static PointRows Empty(std::size_t count);
    // Rows from a file carry their numbers; the empty rows of a fresh grid do not.
    bool Numbered() const { return numbered_; }

    std::size_t size() const { return offsets_.size() / 2; }
    bool empty() const { return offsets_.empty(); }
    std::string_view First(std::size_t row) const { return Value(2 * row); }
    std::string_view Second(std::size_t row) const { return Value(2 * row + 1); }
    std::size_t MemoryBytes() const {
        return text_.capacity() + offsets_.capacity() * sizeof(std::uint64_t);
    }

  private:
    std::string_view Value(std::size_t index) const {
        const std::uint64_t begin = index == 0 ? 0 : offsets_[index - 1];
        return std::string_view(text_).substr(begin, offsets_[index] - begin);
    }

    std::string text_;                    // every value, one after the other
    std::vector<std::uint64_t> offsets_;  // end of value i in text_
    bool numbered_ = true;
};

// Reads the file whole and splits it into rows, one per line: the first and second item of the
// line, empty where the line has fewer. Throws FileError ("Cannot open file NAME") when the file
// cannot be read.
PointRows ReadPointFile(const QString& fileName);
// The rows of a point file's bytes.
PointRows SplitPointRows(std::string_view bytes);

// Three columns: the row number (1, 2, ...), the first value and the second value. The header
// row is blank; no cell is editable.
class PointGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit PointGridModel(QObject* parent = nullptr);

    const PointRows& Rows() const { return rows_; }
    // Replaces every row at once.
    void SetRows(PointRows rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    PointRows rows_;
};

}  // namespace kestrome
