#include "rowblock.h"

RowBlock::RowBlock(int columns) : m_columns(qMax(columns, 0)) { }

int RowBlock::rows() const
{
    return m_columns == 0 ? 0 : int(m_ends.size() / size_t(m_columns));
}

void RowBlock::appendCell(const char *data, qsizetype size)
{
    m_data.append(data, size);
    m_ends.push_back(quint64(m_data.size()));
}

void RowBlock::appendNull()
{
    m_ends.push_back(quint64(m_data.size()) | nullFlag);
}

void RowBlock::dropIncompleteRow()
{
    if (m_columns == 0)
        return;
    const size_t complete = m_ends.size() - m_ends.size() % size_t(m_columns);
    m_ends.resize(complete);
    m_data.truncate(complete == 0 ? 0 : qsizetype(m_ends.back() & ~nullFlag));
}

bool RowBlock::isNull(int row, int column) const
{
    return m_ends[size_t(row) * size_t(m_columns) + size_t(column)] & nullFlag;
}

QByteArrayView RowBlock::cell(int row, int column) const
{
    const size_t i = size_t(row) * size_t(m_columns) + size_t(column);
    const quint64 end = m_ends[i];
    if (end & nullFlag)
        return {};
    const quint64 begin = i == 0 ? 0 : m_ends[i - 1] & ~nullFlag;
    return QByteArrayView(m_data.constData() + begin, qsizetype(end - begin));
}

qsizetype RowBlock::byteSize() const
{
    return qsizetype(sizeof(RowBlock)) + m_data.capacity()
        + qsizetype(m_ends.capacity() * sizeof(quint64));
}

void RowBlock::reserve(int rows, qsizetype dataBytes)
{
    m_data.reserve(dataBytes);
    m_ends.reserve(size_t(qMax(rows, 0)) * size_t(m_columns));
}

void RowBlock::squeeze()
{
    m_data.squeeze();
    m_ends.shrink_to_fit();
}
