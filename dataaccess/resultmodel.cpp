/*
 * Feeds a grid from an open cursor block by block. Blocks of at most blockRows rows are asked for,
 * and m_starts holds the first row of each so that a model row can be traced back to its block.
 * open() reads the first block and keeps the cursor if more is to come; fetchMore() and fetchAll()
 * then go through readMore(), which appends a block and drops the cursor at the end or on failure.
 * A null m_cursor therefore means that nothing is left to fetch. Failures in open() reach the
 * caller as exceptions, later ones are emitted as fetchFailed.
 */
#include "dataaccess/resultmodel.h"

#include "platform/exception.h"
#include "platform/guard.h"
#include "platform/text.h"

#include <algorithm>

namespace {

// One block from the cursor; `more` turns false at the end of the result. With `error` given,
// a failure is stored there and the rows read completely before it are kept.
RowBlock readBlock(ClientCursor &cursor, int columns, bool &more, QString *error = nullptr,
                   qsizetype expectedBytes = 0)
{
    // The allowance is an eighth over the last block: 8000 bytes there reserve 9000 here. With 0,
    // as for a first block, no data buffer is allocated in advance.
    RowBlock block(columns);
    // Room for a block like the one before, so that the buffer rarely grows by copying.
    block.reserve(ResultModel::blockRows, expectedBytes + expectedBytes / 8);
    if (!error) {
        more = cursor.fetch(block, ResultModel::blockRows);
    } else {
        try {
            more = cursor.fetch(block, ResultModel::blockRows);
        } catch (const Exception &e) {
            *error = e.message();
            // The assignment from fetch() never happened, so the end is set here. Cells of a
            // half-read row must go, as rows are found by counting cells.
            more = false;
            block.dropIncompleteRow();
        }
    }
    // Nothing is appended to the block after this, so its spare room can go.
    block.squeeze();
    return block;
}

QString binaryText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex());
}

// The first displayChars characters of a value.
QString displayText(QByteArrayView cell, ColumnInfo::Kind kind)
{
    constexpr qsizetype chars = ResultModel::displayChars;
    // Every byte becomes two hex digits, so 2048 bytes already fill the 4096 characters.
    if (kind == ColumnInfo::Binary)
        return binaryText(cell.first(qMin(cell.size(), chars / 2)));
    // No UTF-16 unit takes more than three bytes of UTF-8: this many hold the first ones whole.
    constexpr qsizetype bytes = 3 * chars + 3;
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so a cell this short needs no
    // cutting.
    if (cell.size() <= chars)
        return QString::fromUtf8(cell);
    // The cut at 12291 bytes may split a character, but the damaged one comes after the first 4096
    // units, which the 12288 bytes before it are sure to supply.
    QString text = QString::fromUtf8(cell.first(qMin(cell.size(), bytes)));
    Text::truncate(text, chars);
    return text;
}

} // namespace

// Announces a read of the cursor for its lifetime, its end also on failure.
class ResultModel::FetchScope
{
public:
    explicit FetchScope(ResultModel &model) : m_model(model) { emit m_model.fetchStarted(); }
    ~FetchScope() { emit m_model.fetchFinished(); }
    // A copy would emit fetchFinished a second time.
    FetchScope(const FetchScope &) = delete;
    FetchScope &operator=(const FetchScope &) = delete;

private:
    ResultModel &m_model;
};

ResultModel::ResultModel(QObject *parent) : QAbstractTableModel(parent) { }

ResultModel::~ResultModel() = default;

int ResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    QVariant out;
    App::guarded([&] { out = cellData(index, role); });
    return out;
}

QVariant ResultModel::cellData(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const ColumnInfo::Kind kind = m_columns[index.column()].kind;
    if (role == Qt::TextAlignmentRole) {
        const bool number = kind == ColumnInfo::Integer || kind == ColumnInfo::Decimal
            || kind == ColumnInfo::Real;
        return QVariant::fromValue(
            Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole && role != ValueRole)
        return {};
    // upper_bound finds the first block that starts after the row, and the one before it holds the
    // row. With starts 0, 1000 and 2000, row 1500 stops at 2000, steps back to 1000 and becomes
    // row 500 of the second block. The range check above ensures that there is at least one block.
    const auto at = std::upper_bound(m_starts.begin(), m_starts.end(), index.row()) - 1;
    const RowBlock &block = m_blocks[size_t(at - m_starts.begin())];
    const int row = index.row() - *at;
    if (block.isNull(row, index.column()))
        return QString();
    const QByteArrayView cell = block.cell(row, index.column());
    if (role == Qt::DisplayRole)
        return displayText(cell, kind);
    return kind == ColumnInfo::Binary ? binaryText(cell) : QString::fromUtf8(cell);
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    QVariant out;
    App::guarded([&] {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < m_columns.size())
            out = QString::fromUtf8(m_columns[section].name);
        else
            out = QAbstractTableModel::headerData(section, orientation, role);
    });
    return out;
}

Qt::ItemFlags ResultModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool ResultModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_cursor != nullptr;
}

void ResultModel::fetchMore(const QModelIndex &parent)
{
    App::guarded([&] {
        if (parent.isValid() || !m_cursor)
            return;
        QString error;
        {
            // The scope closes before fetchFailed is emitted, so a slot that shows the message
            // runs after fetchFinished.
            const FetchScope scope(*this);
            readMore(error);
        }
        if (!error.isNull())
            emit fetchFailed(error);
    });
}

void ResultModel::fetchAll()
{
    App::guarded([&] {
        if (!m_cursor)
            return;
        QString error;
        {
            const FetchScope scope(*this);
            // A failure ends the loop like the end of the result does, because readMore() returns
            // false for both; the progress signal is emitted for that last pass too.
            for (bool more = true; more;) {
                more = readMore(error);
                emit fetchProgress(m_rows);
            }
        }
        if (!error.isNull())
            emit fetchFailed(error);
    });
}

bool ResultModel::readMore(QString &error)
{
    bool more = false;
    const qsizetype expected = m_blocks.empty() ? 0 : m_blocks.back().dataBytes();
    RowBlock block = readBlock(*m_cursor, int(m_columns.size()), more, &error, expected);
    if (!more)
        m_cursor.reset(); // the end, or a failure: the statement is freed at once
    // An empty block is not stored: it would give beginInsertRows a last row before the first, and
    // m_starts the same start twice. With 2000 rows held, a block of 500 is announced as rows 2000
    // to 2499.
    if (!block.isEmpty()) {
        beginInsertRows({}, m_rows, m_rows + block.rows() - 1);
        m_starts.push_back(m_rows);
        m_rows += block.rows();
        m_blocks.push_back(std::move(block));
        endInsertRows();
    }
    return more;
}

void ResultModel::open(std::unique_ptr<ClientCursor> cursor)
{
    clear();
    // The first block is read before the model takes the new result, so that a failure leaves
    // it empty.
    QList<ColumnInfo> columns = cursor->columns();
    bool more = false;
    RowBlock first = readBlock(*cursor, int(columns.size()), more);
    beginResetModel();
    m_columns = std::move(columns);
    // A cursor without further rows is not kept; it is destroyed when this function returns.
    if (more)
        m_cursor = std::move(cursor);
    if (!first.isEmpty()) {
        m_starts.push_back(0);
        m_rows = first.rows();
        m_blocks.push_back(std::move(first));
    }
    endResetModel();
}

void ResultModel::clear()
{
    // An already empty model is left alone, so that views get no needless reset.
    if (!m_cursor && m_columns.isEmpty() && m_rows == 0)
        return;
    beginResetModel();
    m_cursor.reset();
    m_blocks.clear();
    m_starts.clear();
    m_columns.clear();
    m_rows = 0;
    endResetModel();
}

qsizetype ResultModel::byteSize() const
{
    qsizetype bytes = 0;
    for (const RowBlock &b : m_blocks)
        bytes += b.byteSize();
    return bytes
        + qsizetype(m_blocks.capacity() * sizeof(RowBlock) + m_starts.capacity() * sizeof(int));
}
