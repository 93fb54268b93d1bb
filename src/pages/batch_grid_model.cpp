#include "pages/batch_grid_model.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <limits>

#include "geodesy/errors.h"

namespace kestrome {

PointRows PointRows::Empty(std::size_t count) {
    PointRows rows(PointText{std::string(count, '\n')});
    rows.numbered_ = false;
    return rows;
}

namespace {

[[noreturn]] void ThrowNotRegular(const QString& fileName) {
    const QString name = QDir::toNativeSeparators(fileName);
    throw Error(
        (QFileInfo(fileName).isDir()
             ? QCoreApplication::translate("PointGridModel", "只能載入一般檔案；%1 是資料夾")
             : QCoreApplication::translate("PointGridModel",
                                           "只能載入一般檔案；%1 是裝置、管道或通訊端"))
            .arg(name)
            .toStdString());
}

}  // namespace

PointRows ReadPointFile(const QString& fileName) {
    // A device or a pipe never ends (/dev/zero) or blocks the window until another program
    // writes (a FIFO, already at opening), so only regular files are opened.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) ThrowNotRegular(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(fileName.toStdString());
    if (file.isSequential()) ThrowNotRegular(fileName);  // replaced since the check
    auto tooLarge = [&](qint64 size) {
        return Error(QDir::toNativeSeparators(fileName).toStdString() + " is too large to load (" +
                     std::to_string(size >> 20) + " MiB; a page loads up to " +
                     std::to_string(kMaxPointFileBytes >> 20) +
                     " MiB); kestrome-convert converts a file of any size");
    };
    const qint64 size = file.size();
    if (size > kMaxPointFileBytes) throw tooLarge(size);
    // Read straight into the one buffer the rows keep: a large file is held once.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(bytes.data() + got, size - got);
        if (n < 0) throw FileError(fileName.toStdString());
        if (n == 0) break;  // shrunk meanwhile
        got += n;
    }
    bytes.resize(static_cast<std::size_t>(got));
    // What a growing file, or one that shows no size (/proc), holds beyond: read to its end.
    char more[1 << 16];
    for (qint64 n; (n = file.read(more, sizeof more)) != 0;) {
        if (n < 0) throw FileError(fileName.toStdString());
        bytes.append(more, static_cast<std::size_t>(n));
        if (static_cast<qint64>(bytes.size()) > kMaxPointFileBytes)
            throw tooLarge(static_cast<qint64>(bytes.size()));
    }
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
