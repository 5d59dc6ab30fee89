/*
 * Reads an executed Oracle query in array fetches, with the client converting every cell to text
 * or raw bytes. The constructor describes each column, plans its width, derives the rows per fetch
 * from the sum of the widths and only then defines the buffers. Each fetch overwrites those
 * buffers, so append() passes the rows on before the next one. The client holds their addresses,
 * so m_columns and its arrays must keep their size after the constructor.
 */
#include "dataaccess/oracle/oraclecursor.h"

#include "platform/exception.h"

#include <algorithm>
#include <vector>

using namespace Oci;

namespace {

// Memory for one array fetch of all columns together; the rows per fetch follow from it.
constexpr qsizetype fetchBudget = 4 * 1024 * 1024;
// Widest cell bound, small enough for the ub2 lengths; longer values arrive cut.
constexpr sb4 longWidth = 32767;

using ColumnBuffer = OracleCursor::ColumnBuffer;

// Each number has the width the client writes for its attribute; a narrower field would let
// AttrGet overwrite its neighbour.
struct Described
{
    ub2 type = 0;
    ub2 size = 0;
    ub2 charSize = 0;
    sb2 precision = 0;
    signed char scale = 0;
    QByteArray name;
};

// How a column is read: its kind, the type it is converted to and the bytes a cell may take.
void plan(const Described &d, ColumnBuffer &c)
{
    c.info.name = d.name;
    auto use = [&c](ColumnInfo::Kind kind, sb4 width, ub2 type = SQLT_CHR) {
        c.info.kind = kind;
        c.width = width;
        c.defineType = type;
    };
    switch (d.type) {
    // A size of 20 gives 80 bytes, and 10000 would give 40000 and is held to 32767. Size 0 becomes
    // 1, because a width of 0 means that the column is not read.
    case SQLT_CHR:
    case SQLT_AFC:
        // Room for the widest UTF-8 form of the column's characters.
        use(ColumnInfo::Text, std::clamp<sb4>(std::max<sb4>(d.size, d.charSize) * 4, 1, longWidth));
        break;
    case SQLT_LNG:
    case SQLT_CLOB: use(ColumnInfo::Text, longWidth); break;
    case SQLT_NUM:
        // NUMBER(10) has scale 0 and precision 10 and counts as an integer; NUMBER(10,2) is a
        // decimal. A plain NUMBER reports precision 0 and may hold fractions, so it is a decimal
        // too.
        use(d.scale == 0 && d.precision > 0 ? ColumnInfo::Integer : ColumnInfo::Decimal, 64);
        break;
    case SQLT_INT: use(ColumnInfo::Integer, 64); break;
    case SQLT_FLT:
    case SQLT_IBFLOAT:
    case SQLT_IBDOUBLE: use(ColumnInfo::Real, 64); break;
    case SQLT_DAT: use(ColumnInfo::Date, 128); break;
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_TZ:
    case SQLT_TIMESTAMP_LTZ: use(ColumnInfo::Timestamp, 128); break;
    case SQLT_INTERVAL_YM:
    case SQLT_INTERVAL_DS: use(ColumnInfo::Text, 128); break;
    case SQLT_RID:
    case SQLT_RDD: use(ColumnInfo::Text, 4000); break;
    case SQLT_BIN: use(ColumnInfo::Binary, std::clamp<sb4>(d.size, 1, longWidth), SQLT_BIN); break;
    case SQLT_LBI:
    case SQLT_BLOB: use(ColumnInfo::Binary, longWidth, SQLT_BIN); break;
    default: use(ColumnInfo::Other, 0); break; // object types and the like: shown as NULL
    }
}

Described describe(const Statement &stmt, ub4 position)
{
    const LogonHandles &s = stmt.logon();
    void *param = nullptr;
    s.check(s.api().ParamGet(stmt.handle(), HTYPE_STMT, s.error(), &param, position));
    Described d;
    OraText *name = nullptr;
    ub4 nameSize = 0;
    auto get = [&](void *value, ub4 *size, ub4 attribute) {
        const sword rc = s.api().AttrGet(param, DTYPE_PARAM, value, size, attribute, s.error());
        // The descriptor is freed before check() throws, as nothing else owns it. Freeing it does
        // not involve the error handle, so the records are still there to read.
        if (rc != SUCCESS && rc != SUCCESS_WITH_INFO) {
            s.api().DescriptorFree(param, DTYPE_PARAM);
            s.check(rc);
        }
    };
    get(&d.type, nullptr, ATTR_DATA_TYPE);
    get(&d.size, nullptr, ATTR_DATA_SIZE);
    if (d.type == SQLT_CHR || d.type == SQLT_AFC) // a length in characters only for these
        get(&d.charSize, nullptr, ATTR_CHAR_SIZE);
    get(&d.precision, nullptr, ATTR_PRECISION);
    get(&d.scale, nullptr, ATTR_SCALE);
    get(&name, &nameSize, ATTR_NAME);
    // The name points into the client's memory and is measured by its size, not by a NUL. It has
    // to be copied before the descriptor is freed.
    d.name = QByteArray(reinterpret_cast<const char *>(name), name ? qsizetype(nameSize) : 0);
    s.api().DescriptorFree(param, DTYPE_PARAM);
    return d;
}

} // namespace

OracleCursor::OracleCursor(std::unique_ptr<Statement> stmt) : m_stmt(std::move(stmt))
{
    // The column count is known only after execution, so the statement must have been executed
    // before it is passed in.
    const ub4 count = m_stmt->attribute(ATTR_PARAM_COUNT);
    m_columns.resize(count);
    qsizetype rowBytes = 0;
    for (ub4 i = 0; i < count; ++i) {
        plan(describe(*m_stmt, i + 1), m_columns[i]);
        rowBytes += m_columns[i].width;
    }
    // Four columns of 32767 bytes make 131068 a row, and 4194304 / 131068 allows 32 rows. A row
    // beyond the budget still gets one, and the inner maximum avoids dividing by zero when no
    // column has a width.
    m_arrayRows = int(
        std::clamp<qsizetype>(fetchBudget / std::max<qsizetype>(rowBytes, 1), 1, maxArrayRows));
    for (ub4 i = 0; i < count; ++i)
        define(i + 1, m_columns[i]);
}

QList<ColumnInfo> OracleCursor::columns() const
{
    QList<ColumnInfo> infos;
    for (const ColumnBuffer &c : m_columns)
        infos << c.info;
    return infos;
}

// Returns false as soon as the end is known, often in the same call that appended the last rows,
// so the block has to be used either way. True may still be followed by a call that finds nothing.
bool OracleCursor::fetch(RowBlock &block, int maxRows)
{
    while (!m_done && maxRows > 0 && !block.isFull()) {
        // The buffers hold m_arrayRows rows, so asking for more would write past them.
        const ub4 wanted = ub4(std::min(maxRows, m_arrayRows));
        const LogonHandles &s = m_stmt->logon();
        const sword rc
            = s.api().StmtFetch2(m_stmt->handle(), s.error(), wanted, FETCH_NEXT, 0, DEFAULT);
        if (rc == NO_DATA)
            m_done = true;
        else
            s.check(rc);
        // NO_DATA can come together with a last, partly filled array, so the count is read in that
        // case as well.
        const ub4 fetched = std::min(m_stmt->attribute(ATTR_ROWS_FETCHED), wanted);
        append(block, int(fetched));
        // A short array is the last one: with 250 rows and 100 wanted each time, the third fetch
        // brings 50 and saves a fourth.
        if (fetched < wanted)
            m_done = true;
        maxRows -= int(fetched);
    }
    return !m_done;
}

void OracleCursor::define(ub4 position, ColumnBuffer &c)
{
    // Such a column stays undefined; the client skips it and append() puts NULL in its place.
    if (c.width == 0)
        return;
    c.data.resize(size_t(c.width) * size_t(m_arrayRows));
    c.indicators.resize(size_t(m_arrayRows));
    c.lengths.resize(size_t(m_arrayRows));
    c.codes.resize(size_t(m_arrayRows));
    const LogonHandles &s = m_stmt->logon();
    OCIDefine *define = nullptr;
    // The client steps c.width bytes from row to row. The define handle belongs to the statement
    // and is not freed separately.
    s.check(s.api().DefineByPos(m_stmt->handle(), &define, s.error(), position, c.data.data(),
                                c.width, c.defineType, c.indicators.data(), c.lengths.data(),
                                c.codes.data(), DEFAULT));
}

void OracleCursor::append(RowBlock &block, int rows) const
{
    for (int r = 0; r < rows; ++r) {
        for (const ColumnBuffer &c : m_columns) {
            // The width is tested first, because an undefined column has an empty indicator array.
            // An indicator of -1 marks NULL.
            if (c.width == 0 || c.indicators[size_t(r)] == -1) {
                block.appendNull();
                continue;
            }
            // A value longer than the buffer arrives cut to it.
            const qsizetype size = std::min<qsizetype>(c.lengths[size_t(r)], c.width);
            block.appendCell(c.data.data() + qsizetype(r) * c.width, size);
        }
    }
}
