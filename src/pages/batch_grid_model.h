#pragma once
// The point grid of a batch page: the rows of a loaded point file, held once and compactly.
//
// A file of millions of lines must load in about a second and cost little more than its own
// size, so the grid keeps the file's text once (PointLines), not a string per cell. The view
// asks for the cells it shows, and the model splits their line on demand.
#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <string_view>
#include <utility>

#include "text/point_lines.h"

namespace kestrome {

// The rows of a grid: row r is line r of the loaded text, its values split out when asked for.
class PointRows {
  public:
    PointRows() = default;
    explicit PointRows(PointText text)
        : lines_(std::move(text.Text)), textAfterNulLine_(text.TextAfterNulLine) {}
    // `count` rows whose cells are all empty, row numbers included: the grid before any load.
    static PointRows Empty(std::size_t count);
    // Rows from a file carry their numbers; the empty rows of a fresh grid do not.
    bool Numbered() const { return numbered_; }

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const PointLines& Lines() const { return lines_; }
    // The two values of row r (see FirstTwoItems for how long they stay valid).
    TwoValues Values(std::size_t row, std::string& storage) const {
        return FirstTwoItems(lines_.Line(row), storage);
    }
    std::size_t MemoryBytes() const { return lines_.MemoryBytes(); }
    // The line of a NUL that left text unread (see PointText); 0 when none did.
    std::size_t TextAfterNulLine() const { return textAfterNulLine_; }

  private:
    PointLines lines_;
    std::size_t textAfterNulLine_ = 0;
    bool numbered_ = true;
};

// The largest point file a page loads: the grid and the result list each hold about its size,
// and its lines stay countable in a view's int rows.
inline constexpr qint64 kMaxPointFileBytes = qint64(1) << 30;

// Reads the file whole into rows, one per line. Throws FileError ("Cannot open file NAME")
// when the file cannot be read, and an Error naming the file when it is not a regular file
// (a folder, a device, a pipe) or is larger than kMaxPointFileBytes.
PointRows ReadPointFile(const QString& fileName);
// The rows of a point file's bytes, read as a file's are.
PointRows SplitPointRows(std::string bytes);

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
