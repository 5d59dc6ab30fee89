#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>
#include <vector>

// Rows of a result set, stored compactly: every cell's bytes in one buffer, one 32-bit end
// offset per cell. The grid model keeps a list of these; appending never copies earlier blocks.
class RowBlock
{
public:
    // Offsets have 31 bits; the top bit marks NULL.
    static constexpr qsizetype maxDataBytes = 0x7fffffff;
    // A cursor ends a block early once its buffer holds this much, far below the hard limit.
    static constexpr qsizetype fullDataBytes = 256 * 1024 * 1024;

    explicit RowBlock(int columns = 0);
    ~RowBlock();
    RowBlock(RowBlock &&other) noexcept;
    RowBlock &operator=(RowBlock &&other) noexcept;
    RowBlock(const RowBlock &) = delete;
    RowBlock &operator=(const RowBlock &) = delete;

    int columns() const { return m_columns; }
    int rows() const;
    bool isEmpty() const { return rows() == 0; }
    qsizetype dataBytes() const { return m_size; }
    bool isFull() const { return m_size >= fullDataBytes; }

    // Cells are appended row by row, left to right; a row is complete after `columns` cells.
    // A block that would pass maxDataBytes throws.
    void appendCell(const char *data, qsizetype size)
    {
        if (size > m_capacity - m_size)
            grow(size);
        if (size <= 32)
            copyShort(m_data + m_size, data, size_t(size));
        else
            std::memcpy(m_data + m_size, data, size_t(size));
        m_size += size;
        m_ends.push_back(quint32(m_size));
    }
    void appendCell(QByteArrayView bytes) { appendCell(bytes.data(), bytes.size()); }
    void appendNull() { m_ends.push_back(quint32(m_size) | nullFlag); }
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
    static constexpr quint32 nullFlag = quint32(1) << 31;

    // Most cells are short: copied in a few overlapping moves, without a call.
    static void copyShort(char *to, const char *from, size_t n)
    {
        if (n >= 8) {
            quint64 a, b, c, d;
            std::memcpy(&a, from, 8);
            std::memcpy(&b, from + (n >= 16 ? 8 : 0), 8);
            std::memcpy(&c, from + n - (n >= 16 ? 16 : 8), 8);
            std::memcpy(&d, from + n - 8, 8);
            std::memcpy(to, &a, 8);
            std::memcpy(to + (n >= 16 ? 8 : 0), &b, 8);
            std::memcpy(to + n - (n >= 16 ? 16 : 8), &c, 8);
            std::memcpy(to + n - 8, &d, 8);
        } else if (n >= 4) {
            quint32 a, b;
            std::memcpy(&a, from, 4);
            std::memcpy(&b, from + n - 4, 4);
            std::memcpy(to, &a, 4);
            std::memcpy(to + n - 4, &b, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }
    void grow(qsizetype needed);
    void resizeBuffer(qsizetype capacity);

    int m_columns = 0;
    char *m_data = nullptr; // malloc'ed, so that growing and squeezing can stay in place
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    std::vector<quint32> m_ends; // end offset of each cell in m_data, nullFlag set for NULL
};
