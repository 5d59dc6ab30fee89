/*
 * Builds the SQL editor's highlighting tables, one for keywords and one for delimited regions, and
 * hands them to the highlighter before attaching it to the editor.
 */
#include "workbench/editorsetup.h"

#include "editor/exthighlighter.h"
#include "editor/plusmemo.h"

namespace {

constexpr qint32 brown = 0x004080; // 0x00BBGGRR: red 128, green 64, blue 0
// The same byte order puts blue in the high byte; 0x0000FF would be red.
constexpr qint32 blue = 0xFF0000;

QList<TKeywordEntry> keywords()
{
    QList<TKeywordEntry> entries;
    for (const char *word : {"create", "table", "index", "trigger", "drop"}) {
        TKeywordEntry entry;
        entry.Keyword = word;
        entry.Options = 2; // whole words, any case
        entry.Style = 1;   // bold
        entry.Context = 1;
        entry.BackColor = 0; // both colours 0: the colours of plain text
        entry.TextColor = 0;
        entries.append(entry);
    }
    return entries;
}

// An empty stop key leaves the line end as the only end of the region, so it needs stopAtLineEnd
// set.
TStartStopKeyEntry region(const char *start, const char *stop, quint8 style, qint32 textColor,
                          bool stopAtLineEnd)
{
    TStartStopKeyEntry entry;
    entry.StartKey = start;
    entry.StopKey = stop;
    entry.Options = 0;
    entry.Style = style;
    entry.Context = 1;
    entry.BackColor = -1;
    entry.TextColor = textColor;
    entry.StopAtLineEnd = stopAtLineEnd;
    return entry;
}

QList<TStartStopKeyEntry> startStopKeys()
{
    // Quoted text ends with its line, so an unclosed quote cannot colour the rest of the script.
    // Only the block comment may run over several lines.
    return {
        region("'", "'", 0, brown, true),   region("\"", "\"", 0, brown, true),
        region("/*", "*/", 2, blue, false), region("//", "", 2, blue, true),
        region("--", "", 2, blue, true),
    };
}

} // namespace

void setupPlusMemo1(TPlusMemo &editor, TExtHighlighter &highlighter)
{
    highlighter.setKeywords(keywords());
    highlighter.setStartStopKeys(startStopKeys());
    highlighter.setSeparators(QByteArrayLiteral("\t (),.;"));
    editor.setHighlighter(&highlighter);
}
