/*
 * Implements the storage of a block of rows: cell bytes lie end to end in one malloc'ed buffer,
 * and m_ends gives the end of each cell, which is also the start of the next. Row and column
 * positions are computed from the cell count, so cells must be appended in order.
 */
#include "dataaccess/rowblock.h"

#include "platform/exception.h"

#include <cstdlib>
#include <new>
#include <utility>

RowBlock::RowBlock(int columns) : m_columns(qMax(columns, 0)) { }

RowBlock::~RowBlock()
{
    std::free(m_data);
}

RowBlock::RowBlock(RowBlock &&other) noexcept
    : m_columns(other.m_columns), m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_ends(std::move(other.m_ends))
{
    // A moved-from block is left empty and can be filled again, with its column count unchanged.
    other.m_ends.clear();
}

RowBlock &RowBlock::operator=(RowBlock &&other) noexcept
{
    if (this != &other) {
        std::free(m_data);
        m_columns = other.m_columns;
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_ends = std::move(other.m_ends);
        other.m_ends.clear();
    }
    return *this;
}

// The division leaves out a row still being filled: 7 cells in 3 columns are 2 rows.
int RowBlock::rows() const
{
    return m_columns == 0 ? 0 : int(m_ends.size() / size_t(m_columns));
}

void RowBlock::grow(qsizetype needed)
{
    // Compared by subtraction, so that a huge size cannot overflow the sum.
    if (needed > maxDataBytes - m_size)
        throw Exception(QStringLiteral("The rows are too long to be held together"));
    const qsizetype wanted = m_size + needed;
    const qsizetype doubled = m_capacity > maxDataBytes / 2 ? maxDataBytes : m_capacity * 2;
    resizeBuffer(qMax(qMax(wanted, doubled), qsizetype(4096)));
}

void RowBlock::resizeBuffer(qsizetype capacity)
{
    if (capacity == 0) {
        std::free(m_data);
        m_data = nullptr;
        m_capacity = 0;
        return;
    }
    // If realloc fails, the old buffer and its fields are still valid, and the destructor frees
    // it.
    void *grown = std::realloc(m_data, size_t(capacity));
    if (!grown)
        throw std::bad_alloc();
    m_data = static_cast<char *>(grown);
    m_capacity = capacity;
}

void RowBlock::dropIncompleteRow()
{
    if (m_columns == 0)
        return;
    // With 3 columns and 7 cells, 7 - 7 % 3 keeps 6. The data then ends where the sixth cell ends;
    // the flag is masked off because that cell may be NULL.
    const size_t complete = m_ends.size() - m_ends.size() % size_t(m_columns);
    m_ends.resize(complete);
    m_size = complete == 0 ? 0 : qsizetype(m_ends.back() & ~nullFlag);
}

bool RowBlock::isNull(int row, int column) const
{
    return m_ends[size_t(row) * size_t(m_columns) + size_t(column)] & nullFlag;
}

QByteArrayView RowBlock::cell(int row, int column) const
{
    const size_t i = size_t(row) * size_t(m_columns) + size_t(column);
    const quint32 end = m_ends[i];
    if (end & nullFlag)
        return {};
    // A NULL cell stores the current end too, so the cell after it finds its start without a
    // search.
    const quint32 begin = i == 0 ? 0 : m_ends[i - 1] & ~nullFlag;
    return QByteArrayView(m_data + begin, qsizetype(end - begin));
}

qsizetype RowBlock::byteSize() const
{
    return qsizetype(sizeof(RowBlock)) + m_capacity
        + qsizetype(m_ends.capacity() * sizeof(quint32));
}

void RowBlock::reserve(int rows, qsizetype dataBytes)
{
    if (dataBytes > m_capacity)
        resizeBuffer(qMin(dataBytes, maxDataBytes));
    m_ends.reserve(size_t(qMax(rows, 0)) * size_t(m_columns));
}

void RowBlock::squeeze()
{
    if (m_capacity > m_size)
        resizeBuffer(m_size);
    if (m_ends.capacity() > m_ends.size())
        m_ends.shrink_to_fit();
}
