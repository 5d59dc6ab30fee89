#pragma once

#include "dataaccess/clientconnection.h"
#include "dataaccess/odbc/odbcapi.h"

#include <vector>

// A forward-only result set read in rowsets through bound column arrays: one driver call per
// rowset. A value longer than its bound buffer is read again whole with SQLGetData; where the
// driver cannot do that inside a rowset (no SQL_GD_BLOCK), results are read one row per rowset.
class OdbcCursor : public ClientCursor
{
public:
    static constexpr int defaultRowsetSize = 1000;

    OdbcCursor(std::unique_ptr<OdbcClient::Statement> statement, SQLUINTEGER getDataExtensions,
               int rowsetSize = defaultRowsetSize);
    ~OdbcCursor() override;

    QList<ColumnInfo> columns() const override;
    bool fetch(RowBlock &block, int maxRows) override;

    int rowsetSize() const { return int(m_rowsetSize); }

private:
    struct Column
    {
        ColumnInfo info;
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLLEN width = 0; // bytes per row, a terminating NUL included for text
        SQLLEN cutAt = 0; // a length from here on means the value did not fit its buffer
        std::vector<char> data;
        std::vector<SQLLEN> lengths;
    };
    // What reading a row needs of each column, kept together: the loop runs for every cell.
    struct Bound
    {
        const char *data = nullptr;
        const SQLLEN *lengths = nullptr;
        SQLLEN width = 0;
        SQLLEN cutAt = 0;
    };

    void describe();
    void bind();
    bool fetchRowset();
    void appendRow(RowBlock &block, SQLULEN row);
    void appendUnbound(RowBlock &block, SQLULEN row, size_t column, SQLLEN length);
    QByteArray readWhole(SQLULEN row, SQLUSMALLINT number);

    std::unique_ptr<OdbcClient::Statement> m_statement;
    std::vector<Column> m_columns;
    std::vector<Bound> m_bound;
    SQLUINTEGER m_getDataExtensions = 0;
    SQLULEN m_rowsetSize = 1;
    SQLULEN m_fetched = 0; // rows in the current rowset
    SQLULEN m_next = 0;    // the next of them to hand out
    bool m_atEnd = false;
};
