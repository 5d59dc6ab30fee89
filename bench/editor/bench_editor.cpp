// Times what the user waits for in the SQL window's editor with big scripts, offscreen: loading
// with the first paint, and the keys themselves (each key event with the paint that follows).
// Every figure is taken twice, in separate processes: for the SQL editor with its highlighter,
// and for the floor, a bare QsciScintilla with the same view settings and a lexer that only
// sets one style; the table shows both and their ratio.
//
//   bench_editor [SCRIPT ...]      SCRIPT: 50 or 200 (MB of SQL), line1m or line100k (one line)
//   bench_editor --child ours|floor FILE   one side only, on a script written by:
//   bench_editor --write SCRIPT FILE
#include "bench/editor/benchfloor.h"
#include "bench/editor/benchscripts.h"
#include "editor/exthighlighter.h"
#include "editor/plusmemo.h"
#include "workbench/editorsetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using Base = QsciScintillaBase;

namespace {

QByteArray scriptNamed(const QByteArray &name)
{
    if (name == "line1m")
        return BenchScripts::oneLine(1024 * 1024);
    if (name == "line100k")
        return BenchScripts::oneLine(100 * 1024);
    return BenchScripts::script(name.toLongLong() * 1024 * 1024);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One editor under test: ours or the floor, with how each loads a file.
struct Subject
{
    std::unique_ptr<QsciScintilla> editor;
    std::function<void(const QString &)> load;
};

Subject makeSubject(const QByteArray &kind)
{
    Subject s;
    if (kind == "floor") {
        auto floor = std::make_unique<FloorEditor>();
        FloorEditor *e = floor.get();
        s.load = [e](const QString &name) { e->loadFile(name); };
        s.editor = std::move(floor);
        return s;
    }
    auto memo = std::make_unique<TPlusMemo>();
    TPlusMemo *e = memo.get();
    setupPlusMemo1(*e, *new TExtHighlighter(e));
    s.load = [e](const QString &name) { e->loadFromFile(name); };
    s.editor = std::move(memo);
    return s;
}

class Child
{
public:
    explicit Child(Subject subject) : m_s(std::move(subject)) { }

    int run(const QString &file);

private:
    QsciScintilla &ed() { return *m_s.editor; }

    // The key or the action, then the paint that the user waits for.
    double timed(const std::function<void()> &f)
    {
        QElapsedTimer t;
        t.start();
        f();
        ed().viewport()->repaint();
        return double(t.nsecsElapsed()) / 1e6;
    }
    double key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        return timed([&] { QTest::keyClick(&ed(), k, m); });
    }
    void report(const char *name, double value) { std::printf("%s %.3f\n", name, value); }
    void moveTo(long position)
    {
        ed().SendScintilla(Base::SCI_GOTOPOS, static_cast<unsigned long>(position));
        ed().viewport()->repaint();
    }
    double backgroundWrap(double *longestSlice);

    Subject m_s;
};

// Lets the event loop run, as it does while the user reads the first page, until the editor
// has no idle work left; returns how long that took and the longest single turn of the loop.
double Child::backgroundWrap(double *longestSlice)
{
    QElapsedTimer total;
    total.start();
    *longestSlice = 0;
    // Scintilla styles each slice of lines before it wraps them, so the wrapping is done with
    // the slice that styles the last line.
    const auto idleWorkLeft = [this] {
        return ed().SendScintilla(Base::SCI_GETENDSTYLED) < ed().SendScintilla(Base::SCI_GETLENGTH);
    };
    while (idleWorkLeft() && total.elapsed() < 600000) {
        QElapsedTimer slice;
        slice.start();
        QCoreApplication::processEvents();
        *longestSlice = std::max(*longestSlice, double(slice.nsecsElapsed()) / 1e6);
    }
    return double(total.nsecsElapsed()) / 1e6;
}

int Child::run(const QString &file)
{
    ed().resize(800, 600);
    ed().show();
    if (!QTest::qWaitForWindowExposed(&ed()))
        return 1;
    ed().setFocus();

    report("load", timed([&] { m_s.load(file); }));
    report("end", key(Qt::Key_End, Qt::ControlModifier));
    // A caret move of Scintilla's own there waits for every line still to be wrapped.
    report("up", key(Qt::Key_Up));
    report("home", key(Qt::Key_Home, Qt::ControlModifier));
    report("pagedown", key(Qt::Key_PageDown));
    moveTo(ed().SendScintilla(Base::SCI_GETLENGTH) / 2);
    report("keystroke", timed([&] { QTest::keyClick(&ed(), 'x'); }));
    report("keystroke2", timed([&] { QTest::keyClick(&ed(), 'y'); }));
    moveTo(0);
    report("opencomment", timed([&] { QTest::keyClicks(&ed(), QStringLiteral("/*")); }));
    report("closecomment", timed([&] {
               QTest::keyClick(&ed(), Qt::Key_Backspace);
               QTest::keyClick(&ed(), Qt::Key_Backspace);
           }));
    report("endagain", key(Qt::Key_End, Qt::ControlModifier));
    report("peak", double(peakKilobytes()) / 1024.0);

    // The same load again, then the user reads the first page while the loop runs.
    m_s.load(file);
    ed().viewport()->repaint();
    double slice = 0;
    report("idlewrap", backgroundWrap(&slice));
    report("idleslice", slice);
    report("endafteridle", key(Qt::Key_End, Qt::ControlModifier));
    return 0;
}

using Figures = std::map<QByteArray, double>;

Figures runChild(const QString &self, const QString &kind, const QString &file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--child"), kind, file});
    Figures figures;
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s run failed\n", qPrintable(kind));
        return figures;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            figures[parts[0]] = parts[1].toDouble();
    }
    return figures;
}

struct Row
{
    const char *key;
    const char *label;
    const char *unit;
};

const Row rows[] = {
    {"load", "load from file and first paint", "ms"},
    {"end", "Ctrl+End right after the load", "ms"},
    {"up", "Up right after it", "ms"},
    {"home", "Ctrl+Home", "ms"},
    {"pagedown", "PageDown", "ms"},
    {"keystroke", "keystroke in the middle", "ms"},
    {"keystroke2", "the next keystroke", "ms"},
    {"opencomment", "typing /* at the top", "ms"},
    {"closecomment", "removing it again", "ms"},
    {"endagain", "then Ctrl+End", "ms"},
    {"peak", "peak memory", "MB"},
    {"idlewrap", "wrapping in the background after a load", "ms"},
    {"idleslice", "its longest turn of the event loop", "ms"},
    {"endafteridle", "Ctrl+End after it", "ms"},
};

int runParent(const QString &self, const QList<QByteArray> &names)
{
    QTemporaryDir dir;
    for (const QByteArray &name : names) {
        const QByteArray text = scriptNamed(name);
        const QString file = dir.filePath(QStringLiteral("bench.sql"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return 1;
        out.close();
        const long lines = long(text.count('\n')) + 1;
        std::printf("\nscript %s: %.1f MB, %ld lines\n", name.constData(),
                    double(text.size()) / 1048576.0, lines);
        const Figures ours = runChild(self, QStringLiteral("ours"), file);
        const Figures floor = runChild(self, QStringLiteral("floor"), file);
        std::printf("%-42s %12s %12s %7s\n", "step", "editor", "floor", "ratio");
        for (const Row &row : rows) {
            const auto o = ours.find(row.key);
            const auto f = floor.find(row.key);
            if (o == ours.end() || f == floor.end())
                continue;
            std::printf("%-42s %9.1f %-2s %9.1f %-2s %7.2f\n", row.label, o->second, row.unit,
                        f->second, row.unit, f->second > 0 ? o->second / f->second : 0.0);
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return Child(makeSubject(args[2].toLatin1())).run(args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("--write")) {
        QFile out(args[3]);
        const QByteArray text = scriptNamed(args[2].toLatin1());
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() ? 0 : 1;
    }
    QList<QByteArray> names;
    for (qsizetype i = 1; i < args.size(); ++i)
        names.append(args[i].toLatin1());
    if (names.isEmpty())
        names = {"50", "line100k", "line1m"};
    return runParent(QCoreApplication::applicationFilePath(), names);
}
