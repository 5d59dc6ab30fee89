#include "editor/plusmemo.h"
#include "editor/scriptfile.h"
#include "platform/exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A script read a piece at a time gives the same text as read whole, wherever the pieces end.
class TestScriptReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeFile(const QByteArray &bytes)
    {
        const QString name = m_dir.filePath(QStringLiteral("script.sql"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return name;
    }

private slots:
    void piecesMakeTheWholeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("lone LFs") << QByteArray("select 1\nfrom t\n\nx");
        QTest::newRow("every kind of line break")
            << QByteArray("a\r\nb\n\rc\rd\ne\r\n\r\n\n\r\r\rf\r\n");
        QTest::newRow("only line breaks") << QByteArray("\r\n\r\n\r\r\n\n");
        QTest::newRow("a NUL ends the text") << QByteArray("ab\r\ncd\0ef\r\ngh", 14);
        QTest::newRow("a NUL first") << QByteArray("\0abc", 4);
    }
    void piecesMakeTheWholeText()
    {
        QFETCH(QByteArray, bytes);
        const QString name = writeFile(bytes);
        const QByteArray whole = ScriptFile::editorText(QByteArrayView(bytes));
        for (qsizetype pieceSize = 1; pieceSize <= 5; ++pieceSize) {
            ScriptFile::Reader reader(name, pieceSize);
            QByteArray text;
            for (QByteArray piece = reader.next(); !piece.isEmpty(); piece = reader.next())
                text += piece;
            QCOMPARE(text, whole);
        }
    }

    // Blank lines by the thousand go in as they are read: a piece holds back at most one byte
    // for the next, never the whole run of line breaks before it.
    void runsOfLineBreaksComeInPieces_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR CR LF") << QByteArray("\r\r\n");
    }
    void runsOfLineBreaksComeInPieces()
    {
        QFETCH(QByteArray, pattern);
        const QByteArray bytes = pattern.repeated(4000);
        ScriptFile::Reader reader(writeFile(bytes), 100);
        QByteArray text;
        qsizetype largest = 0;
        for (QByteArray piece = reader.next(); !piece.isEmpty(); piece = reader.next()) {
            largest = qMax(largest, piece.size());
            text += piece;
        }
        QCOMPARE(text, ScriptFile::editorText(QByteArrayView(bytes)));
        QVERIFY2(largest <= 101, qPrintable(QString::number(largest)));
    }

    // The kernel's view of a process's memory reads as a regular file that fails on reading.
    void aFailedReadKeepsTheEditorsText()
    {
        TPlusMemo editor;
        editor.setWholeText("keep me");
        QString message;
        try {
            editor.loadFromFile(QStringLiteral("/proc/self/mem"));
        } catch (const Exception &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Cannot open file /proc/self/mem"));
        QCOMPARE(editor.wholeText(), QByteArray("keep me"));
    }
};

QTEST_MAIN(TestScriptReader)
#include "tst_scriptreader.moc"
