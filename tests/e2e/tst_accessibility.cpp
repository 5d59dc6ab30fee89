// The real program under Xvfb, on a session bus and an accessibility bus of its own, asked
// and driven through AT-SPI as a screen reader drives it.
#include "tests/e2e/atspiclient.h"
#include "tests/support/odbcfixture.h"

#include <QDBusPendingCall>
#include <QProcess>
#include <QTest>

#include <memory>

using AtSpi::Node;

namespace {

const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString editableInterface = QStringLiteral("org.a11y.atspi.EditableText");
const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
constexpr uint lineBoundary = 5; // ATSPI_TEXT_BOUNDARY_LINE_START

// Unpacks a reply and logs the error if the call failed. Callers read it with value(0), which
// yields an invalid QVariant when the list is empty, so a failed call shows up as a failed
// comparison rather than a crash.
QVariantList answer(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage)
        qWarning() << reply.errorName() << reply.errorMessage();
    return reply.arguments();
}

// Polls every 100 ms, so 20 seconds mean 200 rounds, plus the time done() itself takes. qWait
// keeps the event loop running, which is what lets D-Bus signals and asynchronous replies arrive
// in the meantime. The last check covers a change during the final pause.
bool waitFor(const std::function<bool()> &done, int seconds = 20)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (done())
            return true;
        QTest::qWait(100);
    }
    return done();
}

// Gives the frame the keyboard, as the absent window manager would on a click.
void focusFrame()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QStringLiteral("^Tarnix$")});
    QVERIFY(search.waitForFinished());
    // xdotool prints one window number a line; the first is taken. No output means that no visible
    // window has exactly this title.
    const QString window = QString::fromUtf8(search.readAllStandardOutput()).section(u'\n', 0, 0);
    QVERIFY(!window.isEmpty());
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}),
             0);
}

// Clicks the middle of a rectangle in screen coordinates with a real mouse event. For x 10, y 20,
// width 100 and height 30 the point is (59, 34).
void clickAt(const QRect &r)
{
    const QPoint c = r.center();
    QCOMPARE(
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(c.x()),
                           QString::number(c.y()), QStringLiteral("click"), QStringLiteral("1")}),
        0);
}

} // namespace

// Caret events of the accessibility bus, as the program sends them.
class CaretEvents : public QObject
{
    Q_OBJECT

public:
    // Caret positions in the order the events came in. editorText() clears the list before it
    // types.
    QList<int> offsets;

public slots:
    // Argument 0 of the event is its detail text; argument 1 is the new caret offset.
    void moved(const QDBusMessage &event) { offsets << event.arguments().value(1).toInt(); }
};

// Both tests drive the same running program, so each must leave it fit for the next one: no error
// box open, and still disconnected.
class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<OdbcFixture> m_odbc;
    QProcess m_tarnix;
    Node m_app;
    CaretEvents m_carets;

    // The role is compared first, so the description is only asked of nodes with the right role,
    // which saves a D-Bus call for the rest.
    Node findIn(const Node &root, const QString &role, const QString &description)
    {
        return AtSpi::find(root, [&](const Node &n) {
            return AtSpi::roleName(n) == role && AtSpi::description(n) == description;
        });
    }

    // Finds a button by its description. m_app must be set already.
    Node button(const QString &hint) { return findIn(m_app, QStringLiteral("push button"), hint); }

    // The error box, once it shows.
    Node alert()
    {
        return AtSpi::find(m_app,
                           [](const Node &n) { return AtSpi::roleName(n) == u"alert message"; });
    }

    QString alertText(const Node &box)
    {
        // Labels without a name are passed over, so the first one with text is taken as the
        // message.
        const Node label = AtSpi::find(box, [](const Node &n) {
            return AtSpi::roleName(n) == u"label" && !AtSpi::name(n).isEmpty();
        });
        return AtSpi::name(label);
    }

    void closeAlert(const Node &box)
    {
        const Node ok = AtSpi::find(box, [](const Node &n) {
            return AtSpi::roleName(n) == u"push button" && AtSpi::name(n).contains(u"OK");
        });
        // Action 0 is the button's press. The wait below matters: a box still closing would be
        // found by the next alert() and taken for a new one.
        answer(AtSpi::call(ok, actionInterface, QStringLiteral("DoAction"), {0}));
        QVERIFY(waitFor([&] { return alert().isNull(); }));
    }

    // The SQL editor: the multi-line text that shows (the log's page is turned away).
    Node editor()
    {
        return AtSpi::find(m_app, [](const Node &n) {
            return AtSpi::roleName(n) == u"text" && AtSpi::hasState(n, AtSpi::StateMultiLine)
                && AtSpi::hasState(n, AtSpi::StateShowing);
        });
    }

    QString text(const Node &n)
    {
        // The range from 0 to -1 stands for the whole text.
        return answer(AtSpi::call(n, textInterface, QStringLiteral("GetText"), {0, -1}))
            .value(0)
            .toString();
    }

    int caret(const Node &n)
    {
        return AtSpi::property(n, textInterface, QStringLiteral("CaretOffset")).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(AtSpi::bus().isConnected(), "no accessibility bus");
        // Both steps are needed: the registry has to know of a listener before the program sends
        // caret events, and the connect below brings them to m_carets. They come before the
        // program starts, so it finds a listener from the outset.
        AtSpi::listenTo(QStringLiteral("object:text-caret-moved"));
        // Empty service and path match any sender, as the program's bus name is not known yet.
        QVERIFY(AtSpi::bus().connect(
            QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
            QStringLiteral("TextCaretMoved"), &m_carets, SLOT(moved(QDBusMessage))));
        m_odbc = std::make_unique<OdbcFixture>(); // no data source at all
        // Copied after the fixture was created, so the program inherits whatever the test process
        // has set by then.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Makes Qt offer its accessibility tree even though no screen reader is announced on the
        // session.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_tarnix.setProcessEnvironment(env);
        m_tarnix.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_tarnix.start(QStringLiteral(TARNIX_BINARY), {});
        QVERIFY(m_tarnix.waitForStarted());
        // Tries each application on the bus until one has a "Connect" button. m_app is set before
        // the check because button() searches from it, and it keeps the match when the loop
        // returns.
        const auto shown = [&] {
            for (const Node &app : AtSpi::children(AtSpi::desktop())) {
                m_app = app;
                if (!button(QStringLiteral("Connect")).isNull())
                    return true;
            }
            return false;
        };
        QVERIFY2(waitFor(shown, 60), "the program did not show up on the accessibility bus");
    }

    void cleanupTestCase()
    {
        m_tarnix.kill();
        m_tarnix.waitForFinished();
    }

    // "Connect" with no data source selected, clicked with the mouse or pressed through the
    // accessibility interface: both show the error box, and the press answers at once.
    void pressIsAClick_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::newRow("mouse click") << false;
        QTest::newRow("accessible press") << true;
    }
    void pressIsAClick()
    {
        QFETCH(bool, pressed);
        const Node connect = button(QStringLiteral("Connect"));
        QVERIFY(!connect.isNull());
        if (pressed) {
            QDBusMessage press = QDBusMessage::createMethodCall(
                connect.service, connect.path, actionInterface, QStringLiteral("DoAction"));
            press.setArguments({0});
            // Sent without blocking, so the test can go on and close the error box if the press
            // hangs behind it. The call gives up after 20 seconds and the wait after 25, so a
            // missing answer has turned into an error reply by then.
            QDBusPendingCall reply = AtSpi::bus().asyncCall(press, 20000);
            waitFor([&] { return reply.isFinished(); }, 25);
            const bool answered = reply.isFinished() && !reply.isError();
            // Closes the box before the check below fails, or it would stay open over the window
            // for the next test.
            if (!answered && !alert().isNull())
                closeAlert(alert());
            QVERIFY2(answered, "the press did not answer while the error box was open");
            QCOMPARE(reply.reply().arguments().value(0).toBool(), true);
        } else {
            clickAt(AtSpi::extents(connect));
        }
        Node box;
        // The assignment inside the condition keeps the node that ended the wait, for reading the
        // text and closing.
        QVERIFY(waitFor([&] { return !(box = alert()).isNull(); }));
        QCOMPARE(alertText(box), QStringLiteral("Name of remote database missing."));
        closeAlert(box);
        QVERIFY(AtSpi::hasState(connect, AtSpi::StateEnabled)); // still disconnected
    }

    // A screen reader reads the SQL, follows the caret and the selection, and sets the text.
    void editorText()
    {
        const Node memo = editor();
        QVERIFY(!memo.isNull());
        // Offsets count UTF-16 units. The first line takes 19 with its line break, "from t\n" runs
        // from 19 to 26, and the emoji fills 26 and 27, so the size is 30. The accented letter and
        // the euro sign count as one each, though they are longer in UTF-8.
        const QString sql = QStringLiteral("select 'caf\u00e9' -- \u20ac\nfrom t\n\U0001F600 x");
        const QVariantList set = answer(
            AtSpi::call(memo, editableInterface, QStringLiteral("SetTextContents"), {sql}));
        QCOMPARE(set.value(0).toBool(), true);
        QCOMPARE(text(memo), sql);
        QCOMPARE(AtSpi::property(memo, textInterface, QStringLiteral("CharacterCount")).toInt(),
                 int(sql.size()));

        const int from = int(sql.indexOf(u"from"));
        answer(AtSpi::call(memo, textInterface, QStringLiteral("SetCaretOffset"), {from + 2}));
        QCOMPARE(caret(memo), from + 2);
        const QVariantList line = answer(AtSpi::call(
            memo, textInterface, QStringLiteral("GetTextAtOffset"), {from + 2, lineBoundary}));
        // Asked at offset 21, inside "from", the reply is the whole line with its line break,
        // starting at 19 and ending before 26.
        QCOMPARE(line, (QVariantList{QStringLiteral("from t\n"), from, from + 7}));

        const int smiley = int(sql.indexOf(QChar(0xd83d))); // a pair of UTF-16 units
        // Selects 26 to 28, both halves of the emoji, so the selection does not cut a character in
        // two.
        answer(AtSpi::call(memo, textInterface, QStringLiteral("SetSelection"),
                           {0, smiley, smiley + 2}));
        QCOMPARE(answer(AtSpi::call(memo, textInterface, QStringLiteral("GetNSelections")))
                     .value(0)
                     .toInt(),
                 1);
        QCOMPARE(answer(AtSpi::call(memo, textInterface, QStringLiteral("GetSelection"), {0})),
                 (QVariantList{smiley, smiley + 2}));

        // Typed with the keyboard: the caret event and the text follow.
        focusFrame();
        // The window has the keyboard now, but the editor must also hold the focus within it to
        // receive the typed key.
        answer(AtSpi::call(memo, QStringLiteral("org.a11y.atspi.Component"),
                           QStringLiteral("GrabFocus")));
        // Typing must insert at 19 and replace nothing, so the emoji may no longer be selected
        // after this.
        answer(AtSpi::call(memo, textInterface, QStringLiteral("SetCaretOffset"), {from}));
        // Drops the offsets of the earlier moves. An event for the move just made could still
        // arrive, but it carries 19, not the 20 awaited below.
        m_carets.offsets.clear();
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("type"), QStringLiteral("Z")}),
                 0);
        QVERIFY(waitFor([&] { return m_carets.offsets.contains(from + 1); }));
        QCOMPARE(caret(memo), from + 1);
        QCOMPARE(text(memo), QString(sql).insert(from, u'Z'));

        // Setting the text is one step of the editor's undo, like a paste.
        const Node undo = button(QStringLiteral("Undo"));
        // The first undo takes back the typed Z, the second the whole text set through the
        // interface. The button is disabled after that, which holds only if nothing edited the
        // text before this test.
        answer(AtSpi::call(undo, actionInterface, QStringLiteral("DoAction"), {0}));
        QVERIFY(waitFor([&] { return text(memo) == sql; }));
        answer(AtSpi::call(undo, actionInterface, QStringLiteral("DoAction"), {0}));
        QVERIFY(waitFor([&] { return text(memo).isEmpty(); }));
        QVERIFY(!AtSpi::hasState(undo, AtSpi::StateEnabled));
    }
};

// The test needs an event loop for D-Bus and its timers but no window of its own, so a core
// application is enough.
QTEST_GUILESS_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
