#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// The major and minor numbers of a version text as drivers report it ("03.40.0001",
// "15.0.18", "3.40.1", "SQLite 3.45"): the first run of digits is the major number, a run
// right after the following full stop the minor. Major in the high 16 bits, minor in the low;
// a part too large for 16 bits is 65535; a text without digits gives 0.
quint32 versionNumber(QByteArrayView text);
