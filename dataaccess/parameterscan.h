#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The name of the first parameter marker in a statement text, or an empty array when there is
// none. A marker is a colon directly followed by a name (a letter, an underscore or a non-ASCII
// byte, then letters, digits and underscores), outside single- and double-quoted text and
// outside -- and /* */ comments. A doubled colon (a PostgreSQL cast such as now()::date) is
// not a marker.
QByteArray firstParameterMarker(QByteArrayView sql);
