#pragma once

#include "dataaccess/clientconnection.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

// The read-only grid model of a query's result set. rowCount() is what has been fetched so
// far; fetchMore() reads the next block from the open cursor, fetchAll() the rest of it.
class ResultModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int blockRows = 1000;
    // Characters of a value that the grid displays: more than any cell shows on any screen,
    // and few enough that showing a value of megabytes costs no more than a short one.
    static constexpr qsizetype displayChars = 4096;
    // The whole value as text, for what needs more than the display's prefix (a copy).
    static constexpr int ValueRole = Qt::UserRole;

    explicit ResultModel(QObject *parent = nullptr);
    ~ResultModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    // Reads the rest of the result block by block. A failure on the way keeps the rows read
    // and is reported by fetchFailed, as in fetchMore.
    void fetchAll();

    // Resets the model to the cursor's result and reads its first block. A failing read throws
    // and leaves the model empty.
    void open(std::unique_ptr<ClientCursor> cursor);
    // Resets the model to nothing, releasing the cursor.
    void clear();

    // Bytes held by the fetched rows, for memory accounting.
    qsizetype byteSize() const;

signals:
    // Reading a further block failed; the rows read so far stay, and fetching stops.
    void fetchFailed(const QString &message);
    // fetchAll() has read this many rows so far.
    void fetchProgress(int rows);
    // A read of the cursor begins (fetchMore, fetchAll), and it has ended, also on failure:
    // the grid shows the wait cursor in between.
    void fetchStarted();
    void fetchFinished();

private:
    class FetchScope;

    QVariant cellData(const QModelIndex &index, int role) const;
    // Reads and inserts one block; false once the cursor is done (its end, or a failure).
    bool readMore(QString &error);

    std::unique_ptr<ClientCursor> m_cursor;
    QList<ColumnInfo> m_columns;
    std::vector<RowBlock> m_blocks;
    std::vector<int> m_starts; // the first row of each block
    int m_rows = 0;
};
