#pragma once

#include "dataaccess/clientconnection.h"
#include "dataaccess/oracle/ocilogonhandles.h"

#include <memory>
#include <vector>

// An open result set of the Oracle kind, read in array fetches of all columns together.
class OracleCursor : public ClientCursor
{
public:
    // Rows of one array fetch at the most.
    static constexpr int maxArrayRows = 256;

    // How one column is read, and the buffers of one array fetch.
    struct ColumnBuffer
    {
        ColumnInfo info;
        Oci::ub2 defineType = Oci::SQLT_CHR;
        Oci::sb4 width = 0; // 0: not fetched, the cells read as NULL
        std::vector<char> data;
        std::vector<Oci::sb2> indicators;
        std::vector<Oci::ub2> lengths;
        std::vector<Oci::ub2> codes;
    };

    // Takes an executed query.
    explicit OracleCursor(std::unique_ptr<Oci::Statement> stmt);

    QList<ColumnInfo> columns() const override;
    bool fetch(RowBlock &block, int maxRows) override;

private:
    void define(Oci::ub4 position, ColumnBuffer &c);
    void append(RowBlock &block, int rows) const;

    std::unique_ptr<Oci::Statement> m_stmt;
    std::vector<ColumnBuffer> m_columns;
    int m_arrayRows = 1;
    bool m_done = false;
};
