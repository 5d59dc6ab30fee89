#pragma once

#include <QByteArrayView>

// Whether a statement text holds, as one of its statements, a COPY that streams its data
// through the client: COPY ... FROM STDIN or COPY ... TO STDOUT, in any case, with or without a
// column list or a query in parentheses. The text is read by PostgreSQL's rules: statements end
// at a semicolon outside parentheses; comments (-- and nested /* */), quoted text ('...',
// E'...' with backslash escapes, "...") and dollar-quoted text ($$...$$, $tag$...$tag$) are
// skipped. A COPY from or to a file or a program is not one.
bool needsClientDataStream(QByteArrayView sql);
