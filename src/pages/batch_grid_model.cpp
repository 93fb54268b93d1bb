#include "pages/batch_grid_model.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <limits>

#include "geodesy/errors.h"

namespace kestrome {

PointRows PointRows::Empty(std::size_t count) {
    PointRows rows(PointText{std::string(count, '\n')});
    rows.numbered_ = false;
    return rows;
}

PointRows ReadPointFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(fileName.toStdString());
    // Read straight into the one buffer the rows keep: a large file is held once.
    std::string bytes;
    if (!file.isSequential()) {
        bytes.resize(static_cast<std::size_t>(file.size()));
        const qint64 got = file.read(bytes.data(), file.size());
        if (got < 0) throw FileError(fileName.toStdString());
        bytes.resize(static_cast<std::size_t>(got));
    }
    const QByteArray rest = file.readAll();  // a pipe, or a file that grew
    if (file.error() != QFileDevice::NoError) throw FileError(fileName.toStdString());
    bytes.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    return SplitPointRows(std::move(bytes));
}

PointRows SplitPointRows(std::string bytes) { return PointRows(ReadPointText(std::move(bytes))); }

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
                case 1:
                case 2: {
                    std::string storage;
                    const TwoValues values = rows_.Values(row, storage);
                    const std::string_view v = index.column() == 1 ? values.First : values.Second;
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
