/*
 * Reads an ODBC result set a rowset at a time and hands it out as text and binary cells. The
 * constructor describes the columns, settles the rowset size and binds one array per column, in
 * that order, because each step sizes the next. fetch() then serves rows from those arrays and
 * goes back to the driver only when they are used up. The driver keeps raw addresses of the column
 * arrays and of m_fetched, so after bind() the arrays must not be resized and the cursor must stay
 * where it is.
 */
#include "dataaccess/odbc/odbccursor.h"

#include "platform/exception.h"

namespace {

// Caps the bytes bound for one cell: at 1000 rows per rowset a column takes about 1 MB at most.
// Longer values are left to readWhole().
constexpr SQLLEN maxBoundWidth = 1024;
// Stands in when the driver reports a size of 0.
constexpr SQLLEN unknownWidth = 256;

ColumnInfo::Kind kindOf(SQLSMALLINT type)
{
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return ColumnInfo::Integer;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return ColumnInfo::Decimal;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return ColumnInfo::Real;
    case SQL_TYPE_DATE:
    case SQL_DATE: return ColumnInfo::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME: return ColumnInfo::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return ColumnInfo::Timestamp;
    case SQL_BIT: return ColumnInfo::Boolean;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ColumnInfo::Binary;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return ColumnInfo::Text;
    default: return ColumnInfo::Other;
    }
}

// Turns a column size into a buffer width of at most maxBoundWidth. With four bytes a unit and one
// extra, size 10 gives 41, size 300 gives 1201 and is cut to 1024, and size 0 gives 256. Huge
// sizes are caught before the multiplication, so a driver reporting 2147483647 for an unlimited
// column cannot overflow it.
SQLLEN sizedWidth(SQLULEN size, SQLLEN perUnit, SQLLEN extra)
{
    if (size == 0 || size > SQLULEN(maxBoundWidth))
        return size == 0 ? unknownWidth : maxBoundWidth;
    return qMin(SQLLEN(size) * perUnit + extra, maxBoundWidth);
}

// Every value is read as text except binary ones; the buffer width follows from the type.
void chooseBuffer(ColumnInfo::Kind kind, SQLULEN size, SQLSMALLINT &cType, SQLLEN &width)
{
    cType = kind == ColumnInfo::Binary ? SQL_C_BINARY : SQL_C_CHAR;
    switch (kind) {
    case ColumnInfo::Integer: width = 24; break;
    case ColumnInfo::Boolean: width = 8; break;
    case ColumnInfo::Real: width = 40; break;
    case ColumnInfo::Date: width = 16; break;
    case ColumnInfo::Time: width = 32; break;
    case ColumnInfo::Timestamp: width = 48; break;
    // Size 10 comes to 13 and is raised to 40, size 38 comes to 41, and an unreported size keeps
    // its 256.
    case ColumnInfo::Decimal: width = qMax<SQLLEN>(sizedWidth(size, 1, 3), 40); break;
    case ColumnInfo::Binary: width = sizedWidth(size, 1, 0); break;
    default: // text as UTF-8 takes up to four bytes a character
        width = sizedWidth(size, 4, 1);
        break;
    }
}

} // namespace

OdbcCursor::OdbcCursor(std::unique_ptr<OdbcClient::Statement> statement,
                       SQLUINTEGER getDataExtensions, int rowsetSize)
    : m_statement(std::move(statement)), m_getDataExtensions(getDataExtensions)
{
    describe();
    // Any value may outgrow its buffer, whatever its column's type: SQLite keeps text in an
    // integer column. Reading it again inside a rowset needs SQL_GD_BLOCK.
    const bool blockGetData
        = (m_getDataExtensions & SQL_GD_BLOCK) && (m_getDataExtensions & SQL_GD_BOUND);
    // Without both bits the rowset shrinks to one row. A rowsetSize of 0 or less also becomes 1,
    // since the arrays need at least one row.
    m_rowsetSize = blockGetData ? SQLULEN(qMax(1, rowsetSize)) : 1;
    bind();
}

OdbcCursor::~OdbcCursor() = default;

void OdbcCursor::describe()
{
    const OdbcClient::Api &a = OdbcClient::api();
    const SQLHSTMT h = m_statement->handle();
    SQLSMALLINT count = 0;
    m_statement->check(a.SQLNumResultCols(h, &count), "SQLNumResultCols");
    m_columns.resize(size_t(qMax<SQLSMALLINT>(count, 0)));
    for (SQLSMALLINT i = 0; i < count; ++i) {
        Column &c = m_columns[size_t(i)];
        QByteArray name(256, '\0');
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        auto describeColumn = [&] {
            return a.SQLDescribeCol(
                h, SQLUSMALLINT(i + 1), reinterpret_cast<SQLCHAR *>(name.data()),
                SQLSMALLINT(name.size()), &nameLength, &type, &size, &digits, &nullable);
        };
        m_statement->check(describeColumn(), "SQLDescribeCol");
        // The reported length is that of the full name without its NUL, so 256 or more means the
        // name was cut. A name of 300 bytes is asked for again with a buffer of 301.
        if (nameLength >= name.size()) {
            name.resize(nameLength + 1);
            m_statement->check(describeColumn(), "SQLDescribeCol");
        }
        // The buffer is padded with NULs; the name ends at the reported length or at the first
        // NUL, whichever comes first.
        name.truncate(qMin<qsizetype>(nameLength, qstrnlen(name.constData(), name.size())));
        c.info.name = name;
        c.info.kind = kindOf(type);
        chooseBuffer(c.info.kind, size, c.cType, c.width);
        // Text needs room for its NUL: a length of the buffer's width was cut.
        c.cutAt = c.cType == SQL_C_CHAR ? c.width : c.width + 1;
    }
}

void OdbcCursor::bind()
{
    const OdbcClient::Api &a = OdbcClient::api();
    const SQLHSTMT h = m_statement->handle();
    m_statement->check(a.SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE,
                                        reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
                       "SQLSetStmtAttr");
    m_statement->check(
        a.SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(m_rowsetSize), 0),
        "SQLSetStmtAttr");
    // The driver writes the row count to this address on every SQLFetch, so it has to stay valid
    // as long as the statement fetches.
    m_statement->check(a.SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0),
                       "SQLSetStmtAttr");
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        // Row r of a column starts at r * width; a width of 24 and 1000 rows take 24000 bytes.
        c.data.resize(size_t(c.width) * m_rowsetSize);
        c.lengths.resize(m_rowsetSize);
        m_statement->check(
            a.SQLBindCol(h, SQLUSMALLINT(i + 1), c.cType, c.data.data(), c.width, c.lengths.data()),
            "SQLBindCol");
        m_bound.push_back({c.data.data(), c.lengths.data(), c.width, c.cutAt});
    }
}

QList<ColumnInfo> OdbcCursor::columns() const
{
    QList<ColumnInfo> out;
    out.reserve(qsizetype(m_columns.size()));
    for (const Column &c : m_columns)
        out << c.info;
    return out;
}

// Returns false only when no further row could be had. Rows appended earlier in the same call stay
// in the block, so a caller has to use the block even then. A full block or a spent maxRows
// returns true, whether or not rows remain.
bool OdbcCursor::fetch(RowBlock &block, int maxRows)
{
    for (int appended = 0; appended < maxRows && !block.isFull(); ++appended) {
        if (m_next >= m_fetched && !fetchRowset())
            return false;
        appendRow(block, m_next++);
    }
    return true;
}

bool OdbcCursor::fetchRowset()
{
    // Once the end is seen the driver is not asked again; a further SQLFetch could be answered
    // with an error.
    if (m_atEnd)
        return false;
    // Both are reset before the call, so that if it throws no row of the old rowset is handed out
    // again.
    m_fetched = 0;
    m_next = 0;
    const SQLRETURN rc = OdbcClient::api().SQLFetch(m_statement->handle());
    if (rc == SQL_NO_DATA) {
        m_atEnd = true;
        return false;
    }
    m_statement->check(rc, "SQLFetch");
    return m_fetched > 0;
}

void OdbcCursor::appendRow(RowBlock &block, SQLULEN row)
{
    const Bound *const bound = m_bound.data();
    const size_t count = m_bound.size();
    for (size_t i = 0; i < count; ++i) {
        const Bound &b = bound[i];
        // Text of width 41 has cutAt 41: length 40 fits, 41 lost its last byte to the NUL. Binary
        // of width 16 has cutAt 17, so 16 still fits. NULL and unknown lengths are negative and
        // leave the fast path too.
        const SQLLEN length = b.lengths[row];
        if (length >= 0 && length < b.cutAt) [[likely]]
            block.appendCell(b.data + row * SQLULEN(b.width), qsizetype(length));
        else
            appendUnbound(block, row, i, length);
    }
}

// A NULL, or a value that did not fit its buffer (or of a length the driver cannot tell).
void OdbcCursor::appendUnbound(RowBlock &block, SQLULEN row, size_t column, SQLLEN length)
{
    if (length == SQL_NULL_DATA)
        block.appendNull();
    else
        block.appendCell(readWhole(row, SQLUSMALLINT(column + 1)));
}

// Fetches one value again from its start, piece by piece. It throws when the driver cannot reread
// a bound column, rather than pass on a cut value.
QByteArray OdbcCursor::readWhole(SQLULEN row, SQLUSMALLINT number)
{
    const OdbcClient::Api &a = OdbcClient::api();
    const SQLHSTMT h = m_statement->handle();
    const Column &c = m_columns[number - 1];
    if (!(m_getDataExtensions & SQL_GD_BOUND))
        throw Exception(QStringLiteral("The value in column '%1' is too long for its buffer")
                            .arg(QString::fromLocal8Bit(c.info.name)));
    // SQLGetData reads from the row the cursor stands on, so it is moved there first; SQLSetPos
    // counts rows from 1. In a rowset of one row it already stands there.
    if (m_rowsetSize > 1)
        m_statement->check(a.SQLSetPos(h, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                           "SQLSetPos");
    const SQLLEN terminator = c.cType == SQL_C_CHAR ? 1 : 0;
    QByteArray whole;
    QByteArray chunk(64 * 1024, '\0');
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN rc = a.SQLGetData(h, number, c.cType, chunk.data(), chunk.size(), &length);
        if (rc == SQL_NO_DATA)
            break;
        m_statement->check(rc, "SQLGetData");
        if (length == SQL_NULL_DATA)
            break;
        // The length is what was left before this call. Text of 100000 bytes first reports 100000,
        // more than the 65535 that fit beside the NUL, so 65535 are kept; the next call reports
        // 34465 and ends the loop.
        const bool more = length == SQL_NO_TOTAL || length > chunk.size() - terminator;
        whole.append(chunk.constData(), more ? chunk.size() - terminator : qsizetype(length));
        if (!more)
            break;
    }
    return whole;
}
