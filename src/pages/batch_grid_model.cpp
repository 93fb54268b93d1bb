#include "pages/batch_grid_model.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <limits>

#include "geodesy/errors.h"

namespace kestrome {

PointRows::PointRows(const std::vector<PointRow>& rows) {
    std::size_t bytes = 0;
    for (const PointRow& row : rows) bytes += row.First.size() + row.Second.size();
    text_.reserve(bytes);
    offsets_.reserve(2 * rows.size());
    for (const PointRow& row : rows) {
        text_ += row.First;
        offsets_.push_back(text_.size());
        text_ += row.Second;
        offsets_.push_back(text_.size());
    }
}

PointRows PointRows::Empty(std::size_t count) {
    PointRows rows;
    rows.offsets_.assign(2 * count, 0);
    rows.numbered_ = false;
    return rows;
}

PointRows ReadPointFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(fileName.toStdString());
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) throw FileError(fileName.toStdString());
    file.close();
    return SplitPointRows(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

PointRows SplitPointRows(std::string_view bytes) { return PointRows(SplitPointFile(bytes)); }

PointGridModel::PointGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void PointGridModel::SetRows(PointRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int PointGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // A view addresses rows by int; a file of more lines shows its first INT_MAX rows.
    constexpr std::size_t limit = std::numeric_limits<int>::max();
    return static_cast<int>(rows_.size() < limit ? rows_.size() : limit);
}

int PointGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant PointGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size())
        return QVariant();
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case 0:
                    if (!rows_.Numbered()) return QString();
                    return QString::number(index.row() + 1);
                case 1: {
                    const std::string_view v = rows_.First(row);
                    return QString::fromLocal8Bit(v.data(), static_cast<qsizetype>(v.size()));
                }
                case 2: {
                    const std::string_view v = rows_.Second(row);
                    return QString::fromLocal8Bit(v.data(), static_cast<qsizetype>(v.size()));
                }
            }
            break;
        case Qt::BackgroundRole:
            // Column 0 is the fixed column of row numbers: drawn like the header.
            if (index.column() == 0) return QApplication::palette().button();
            break;
    }
    return QVariant();
}

QVariant PointGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole) return QString();  // the header row stays blank
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PointGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace kestrome
