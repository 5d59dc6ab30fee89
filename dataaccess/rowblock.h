#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Rows of a result set, stored compactly: every cell's bytes in one buffer, one offset per cell.
// The grid model keeps a list of these; appending never copies earlier blocks.
class RowBlock
{
public:
    explicit RowBlock(int columns = 0);

    int columns() const { return m_columns; }
    int rows() const;
    bool isEmpty() const { return rows() == 0; }

    // Cells are appended row by row, left to right; a row is complete after `columns` cells.
    void appendCell(const char *data, qsizetype size);
    void appendCell(QByteArrayView bytes) { appendCell(bytes.data(), bytes.size()); }
    void appendNull();
    // Drops a row that was begun but not completed (a fetch that failed half-way).
    void dropIncompleteRow();

    bool isNull(int row, int column) const;
    QByteArrayView cell(int row, int column) const; // empty for NULL

    // Bytes held, for memory accounting.
    qsizetype byteSize() const;
    void reserve(int rows, qsizetype dataBytes);
    // Gives back the room that growing left unused, once the block is complete.
    void squeeze();

private:
    static constexpr quint64 nullFlag = quint64(1) << 63;

    int m_columns = 0;
    QByteArray m_data;
    std::vector<quint64> m_ends; // end offset of each cell in m_data, nullFlag set for NULL
};
