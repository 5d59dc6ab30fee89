// Loads a generated 50 MB script into the SQL window's editor offscreen and times what the
// user waits for: loading with the first paint, a keystroke in the middle, and opening and
// closing a block comment at the top. Run: build/bench/editor/bench_editor [megabytes]
#include "editorsetup.h"
#include "exthighlighter.h"
#include "plusmemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using Base = QsciScintillaBase;

namespace {

// SQL with strings, line comments and, now and then, a block comment thousands of lines long.
QByteArray script(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 4096);
    for (int n = 0; text.size() < bytes; ++n) {
        if (n % 20000 == 19999) {
            text += "/* a long note\n";
            for (int i = 0; i < 3000; ++i)
                text += "   line of the note with 'quotes' and -- dashes inside it\n";
            text += "*/\n";
            continue;
        }
        text += "create table t" + QByteArray::number(n) + " (id int, name varchar(40)); -- table "
            + QByteArray::number(n) + "\n";
        text += "insert into t values (1, 'it''s a \"string\"'); // and a comment\n";
    }
    return text;
}

double paintMs(TPlusMemo &editor)
{
    QElapsedTimer t;
    t.start();
    editor.viewport()->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

double timed(TPlusMemo &editor, const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    editor.viewport()->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

void moveTo(TPlusMemo &editor, long line)
{
    editor.SendScintilla(Base::SCI_GOTOLINE, static_cast<unsigned long>(line));
    editor.SendScintilla(Base::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("big.sql"));
    const QByteArray text = script(megabytes * 1024 * 1024);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    file.close();

    TPlusMemo editor;
    TExtHighlighter highlighter(&editor);
    SetupPlusMemo1(editor, highlighter);
    editor.resize(800, 600);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        return 1;
    editor.setFocus();

    const double load = timed(editor, [&] { editor.loadFromFile(name); });
    const long lines = editor.SendScintilla(Base::SCI_GETLINECOUNT);
    const double jump = timed(editor, [&] { moveTo(editor, lines / 2); });
    const double key = timed(editor, [&] { QTest::keyClick(&editor, 'x'); });
    const double keyAgain = timed(editor, [&] { QTest::keyClick(&editor, 'y'); });
    moveTo(editor, 0);
    paintMs(editor);
    const double open = timed(editor, [&] { QTest::keyClicks(&editor, QStringLiteral("/*")); });
    const double close = timed(editor, [&] {
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QTest::keyClick(&editor, Qt::Key_Backspace);
    });

    const double toEnd = timed(editor, [&] { moveTo(editor, lines - 1); });

    std::printf("script: %.1f MB, %ld lines\n", double(text.size()) / 1048576.0, lines);
    std::printf("load and first paint:          %8.1f ms (target 1000)\n", load);
    std::printf("jump to the middle and paint:  %8.1f ms\n", jump);
    std::printf("keystroke in the middle:       %8.1f ms (target 16), next one %.1f ms\n", key,
                keyAgain);
    std::printf("typing /* at the top:          %8.1f ms\n", open);
    std::printf("removing it again:             %8.1f ms\n", close);
    std::printf("then a jump to the end:        %8.1f ms\n", toEnd);
    return 0;
}
