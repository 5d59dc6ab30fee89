// Until the data-access layer's own row block is built, the tests link this one.
#include "rowblock.h"

// A block keeps all cells in one byte buffer, m_data, with one entry in m_ends per cell, row by
// row.
RowBlock::RowBlock(int columns) : m_columns(columns) { }

int RowBlock::rows() const
{
    return m_columns ? int(m_ends.size() / size_t(m_columns)) : 0;
}

void RowBlock::appendCell(const char *data, qsizetype size)
{
    m_data.append(data, size);
    // The entry is the offset where the cell's bytes end; its start is the end of the cell before.
    m_ends.push_back(quint64(m_data.size()));
}

void RowBlock::appendNull()
{
    // A null adds no bytes: it repeats the current end with the flag set.
    m_ends.push_back(quint64(m_data.size()) | nullFlag);
}

void RowBlock::dropIncompleteRow()
{
    // With 3 columns and 7 ends, one end goes and the bytes shrink to the sixth.
    while (m_columns && m_ends.size() % size_t(m_columns))
        m_ends.pop_back();
    m_data.truncate(m_ends.empty() ? 0 : qsizetype(m_ends.back() & ~nullFlag));
}

bool RowBlock::isNull(int row, int column) const
{
    return m_ends[size_t(row) * size_t(m_columns) + size_t(column)] & nullFlag;
}

QByteArrayView RowBlock::cell(int row, int column) const
{
    const size_t i = size_t(row) * size_t(m_columns) + size_t(column);
    const qsizetype end = qsizetype(m_ends[i] & ~nullFlag);
    const qsizetype begin = i ? qsizetype(m_ends[i - 1] & ~nullFlag) : 0;
    return QByteArrayView(m_data.constData() + begin, end - begin);
}

qsizetype RowBlock::byteSize() const
{
    return m_data.size() + qsizetype(m_ends.size() * sizeof(quint64));
}

void RowBlock::reserve(int rows, qsizetype dataBytes)
{
    m_data.reserve(dataBytes);
    m_ends.reserve(size_t(rows) * size_t(m_columns));
}
