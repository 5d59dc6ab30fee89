// Keystrokes in the middle of a generated 50 MB script with accessibility active and a client
// on the accessibility bus that, as a screen reader does, reads the caret offset and the line
// at the caret after each move. Needs a display and a session bus of its own:
//   xvfb-run -a dbus-run-session -- build/bench/editor/bench_editor_a11y [megabytes] [--off]
// The client is this program again, started with --client. With --off the same keystrokes run
// with accessibility off and no client, for comparison.
#include "bench/editor/benchscripts.h"
#include "editor/exthighlighter.h"
#include "editor/plusmemo.h"
#include "workbench/editorsetup.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using Base = QsciScintillaBase;

namespace {

QDBusMessage atspiCall(const QString &service, const QString &path, const QString &interface,
                       const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

// The client: on each caret move it asks for the caret offset and the line there, and prints
// the offset for the benchmark to wait on.
class CaretReader : public QObject
{
    Q_OBJECT

public:
    explicit CaretReader(const QDBusConnection &bus) : m_bus(bus) { }

public slots:
    void moved(const QDBusMessage &event)
    {
        const QString text = QStringLiteral("org.a11y.atspi.Text");
        const QDBusMessage caret = m_bus.call(atspiCall(
            event.service(), event.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"), {text, QStringLiteral("CaretOffset")}));
        const int offset = caret.arguments().value(0).value<QDBusVariant>().variant().toInt();
        const QDBusMessage line
            = m_bus.call(atspiCall(event.service(), event.path(), text,
                                   QStringLiteral("GetTextAtOffset"), {offset, 5u})); // the line
        std::printf("caret %d %lld\n", offset,
                    static_cast<long long>(line.arguments().value(0).toString().size()));
        std::fflush(stdout);
    }

private:
    QDBusConnection m_bus;
};

// Counts the time the program spends answering the accessibility bus.
class Application : public QApplication
{
public:
    using QApplication::QApplication;
    qint64 servingNs = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (qstrcmp(receiver->metaObject()->className(), "AtSpiAdaptor") != 0)
            return QApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const bool done = QApplication::notify(receiver, event);
        servingNs += t.nsecsElapsed();
        return done;
    }
};

namespace {

int runClient(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDBusReply<QString> address
        = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
    if (!bus.isConnected())
        return 1;
    CaretReader reader(bus);
    bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                QStringLiteral("TextCaretMoved"), &reader, SLOT(moved(QDBusMessage)));
    for (const char *event : {"object:text-caret-moved", "object:text-changed"}) {
        bus.call(atspiCall(QStringLiteral("org.a11y.atspi.Registry"),
                           QStringLiteral("/org/a11y/atspi/registry"),
                           QStringLiteral("org.a11y.atspi.Registry"),
                           QStringLiteral("RegisterEvent"), {QString::fromLatin1(event)}));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// Waits until the client has read the caret at offset; false when it does not within 60 s.
bool clientRead(QProcess &client, int offset)
{
    const QByteArray wanted = "caret " + QByteArray::number(offset) + ' ';
    QEventLoop loop;
    bool read = false;
    const auto check = [&] {
        while (!read && client.canReadLine())
            read = client.readLine().startsWith(wanted);
        if (read)
            loop.quit();
    };
    QObject::connect(&client, &QProcess::readyReadStandardOutput, &loop, check);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    check();
    if (!read)
        loop.exec();
    return read;
}

// A key as the window system delivers it, handled before this returns (QTest's keys go
// through the platform's queue on xcb).
void type(TPlusMemo &editor, char16_t c)
{
    const QString text(1, QChar(c));
    const int key = QChar(c).toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &release);
}

// The keystroke and the paint that shows it: what the user waits for.
void keystroke(TPlusMemo &editor, char16_t c)
{
    type(editor, c);
    editor.viewport()->repaint();
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

struct Figures
{
    QList<double> values;
    void add(double v) { values << v; }
    double median()
    {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    }
    double max() { return *std::max_element(values.begin(), values.end()); }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--client")
        return runClient(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")
        || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "run as: xvfb-run -a dbus-run-session -- %s [megabytes]\n", argv[0]);
        return 2;
    }
    const bool on = QByteArray(argv[argc - 1]) != "--off";
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", on ? "1" : "0");
    Application app(argc, argv);
    const qsizetype megabytes
        = argc > 1 && argv[1][0] != '-' ? QByteArray(argv[1]).toLongLong() : 50;

    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (on) {
        client.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--client")});
        if (!client.waitForReadyRead(30000) || !client.readLine().startsWith("ready"))
            return 1;
    }

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("big.sql"));
    // The benchmark's script, with a character of two bytes in each line comment.
    const QByteArray text
        = BenchScripts::script(megabytes * 1024 * 1024, QStringLiteral("t\u00e4ble").toUtf8());
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    file.close();

    TPlusMemo editor;
    TExtHighlighter highlighter(&editor);
    setupPlusMemo1(editor, highlighter);
    editor.resize(800, 600);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        return 1;
    editor.setFocus();
    for (int i = 0; i < 100 && QAccessible::isActive() != on; ++i)
        QTest::qWait(100);
    if (QAccessible::isActive() != on)
        return 3;
    QAccessibleTextInterface *accessible
        = QAccessible::queryAccessibleInterface(&editor)->textInterface();
    // Without a client the keystrokes keep the same pace.
    const auto caretRead = [&] {
        if (on)
            return clientRead(client, accessible->cursorPosition());
        QTest::qWait(50);
        return true;
    };

    QElapsedTimer t;
    t.start();
    editor.loadFromFile(name);
    editor.viewport()->repaint();
    const double load = ms(t.nsecsElapsed());
    const long lines = editor.SendScintilla(Base::SCI_GETLINECOUNT);
    editor.SendScintilla(Base::SCI_GOTOLINE, static_cast<unsigned long>(lines / 2));
    editor.SendScintilla(Base::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(lines / 2));
    editor.viewport()->repaint();

    // The first reading makes Scintilla's line character index.
    t.restart();
    keystroke(editor, u'x');
    if (!caretRead())
        return 4;
    const double first = ms(t.nsecsElapsed());

    Figures painted, serving, read;
    for (int i = 0; i < 30; ++i) {
        app.servingNs = 0;
        t.restart();
        keystroke(editor, u'y');
        painted.add(ms(t.nsecsElapsed()));
        if (!caretRead())
            return 4;
        read.add(ms(t.nsecsElapsed()));
        serving.add(ms(app.servingNs));
    }
    client.kill();
    client.waitForFinished();

    std::printf("script: %.1f MB, %ld lines; %s\n", double(text.size()) / 1048576.0, lines,
                on ? "accessibility active, a client reading the caret" : "accessibility off");
    std::printf("load and first paint:                %8.1f ms\n", load);
    std::printf("first keystroke%s:  %8.1f ms\n", on ? ", until the caret was read" : "", first);
    std::printf("keystroke in the middle, with paint: %8.1f ms median, %.1f max (target 16)\n",
                painted.median(), painted.max());
    if (on) {
        std::printf("answering the client's reads:        %8.1f ms median, %.1f max\n",
                    serving.median(), serving.max());
        std::printf("until the client had read the caret: %8.1f ms median, %.1f max\n",
                    read.median(), read.max());
    }
    return 0;
}

#include "bench_editor_a11y.moc"
