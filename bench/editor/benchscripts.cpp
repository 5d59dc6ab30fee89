/*
 * Builds SQL text by appending numbered statements until the wanted size is reached; equal
 * arguments give equal bytes.
 */
#include "bench/editor/benchscripts.h"

namespace BenchScripts {

QByteArray script(qsizetype bytes, const QByteArray &word)
{
    QByteArray text;
    text.reserve(bytes + 4096);
    for (int n = 0; text.size() < bytes; ++n) {
        // The first note comes at n = 19999 and takes the place of that table. Size is tested only
        // between passes, so a note can carry the text some 174,000 bytes past the target.
        if (n % 20000 == 19999) {
            text += "/* a long note\n";
            for (int i = 0; i < 3000; ++i)
                text += "   line of the note with 'quotes' and -- dashes inside it\n";
            text += "*/\n";
            continue;
        }
        text += "create table t" + QByteArray::number(n) + " (id int, name varchar(40)); -- " + word
            + " " + QByteArray::number(n) + "\n";
        text += "insert into t values (1, 'it''s a \"string\"'); // and a comment\n";
    }
    return text;
}

QByteArray oneLine(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 256);
    for (int n = 0; text.size() < bytes; ++n) {
        text += "create table t" + QByteArray::number(n)
            + " (id int, name varchar(40)); insert into t" + QByteArray::number(n)
            + " values (1, 'it''s a \"string\"'); ";
    }
    // Cuts to the exact size, even inside a statement.
    text.truncate(bytes);
    return text;
}

} // namespace BenchScripts
