// The log's line appending: whatever the lines hold, the log only grows at its end, keeps
// every character, and addLine leaves exactly one line break between lines.
#include "workbench/sqllog.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The document turns each of these into a paragraph break (a CR LF pair within one insertion
// into one), and
// shows a no-break space as a space; everything else it keeps as it stands.
QString asShown(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar c : {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator),
                    QChar(0xfdd0), QChar(0xfdd1)})
        s.replace(c, u'\n');
    s.replace(QChar(QChar::Nbsp), u' ');
    return s;
}

QString line(FuzzedDataProvider &in)
{
    return QString::fromUtf8(in.ConsumeRandomLengthString(24));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    QPlainTextEdit log;
    QString shown;
    for (int ops = 0; in.remaining_bytes() > 0 && ops < 64; ++ops) {
        const QString s = line(in);
        if (in.ConsumeBool()) {
            SqlLog::addText(log, s);
            shown += asShown(s);
        } else {
            SqlLog::addLine(log, s);
            if (shown.isEmpty() || shown.endsWith(u'\n'))
                shown += asShown(s + u'\n');
            else
                shown += asShown(u'\n' + s);
        }
        check(log.toPlainText() == shown);
    }
    return 0;
}
