/*
 * Sends keys, mouse, drag and input method events to a shown TPlusMemo and checks its text, undo
 * steps, change events, selection, caret and scroll bars, and then how it loads files. Most undo
 * tests play a script through run, after which undoAll counts the steps by taking them back. The
 * editor is new for a test or data row, while the temporary folder and its file counter last for
 * the whole run. Failed loads are expected to throw an Exception and leave text, steps and event
 * count as they were.
 */
#include "editor/plusmemo.h"
#include "platform/exception.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

using Base = QsciScintillaBase;

// A change of the text: the bytes at its end that it removes and the bytes it puts in.
struct Change
{
    // Zero leaves the selection empty, so that the change is a pure insertion.
    int removed = 0;
    // Zero makes undoSizeLimit press Delete instead of pasting.
    int inserted = 0;
};
// Lets a list of changes be a column of test data, which is stored and fetched as a meta type.
Q_DECLARE_METATYPE(QList<Change>)

// Drives the editor through keys as a user would. A script is a list of steps: text to type,
// or one of the key names below.
class TestPlusMemo : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TPlusMemo> m_editor;

    TPlusMemo &editor() { return *m_editor; }

    // A step is looked up as a whole: if it is in the table it is one key press, otherwise its
    // characters are typed one by one. A misspelt key name would therefore be typed as text.
    void run(const QStringList &script)
    {
        static const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> keys{
            {"<left>", {Qt::Key_Left, Qt::NoModifier}},
            {"<right>", {Qt::Key_Right, Qt::NoModifier}},
            {"<home>", {Qt::Key_Home, Qt::NoModifier}},
            {"<shift-left>", {Qt::Key_Left, Qt::ShiftModifier}},
            {"<bs>", {Qt::Key_Backspace, Qt::NoModifier}},
            {"<del>", {Qt::Key_Delete, Qt::NoModifier}},
            {"<enter>", {Qt::Key_Return, Qt::NoModifier}},
            {"<tab>", {Qt::Key_Tab, Qt::NoModifier}},
            {"<ins>", {Qt::Key_Insert, Qt::NoModifier}},
            {"<select-all>", {Qt::Key_A, Qt::ControlModifier}},
            {"<cut>", {Qt::Key_X, Qt::ControlModifier}},
            {"<paste>", {Qt::Key_V, Qt::ControlModifier}},
            {"<undo>", {Qt::Key_Z, Qt::ControlModifier}},
            {"<redo>", {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}},
        };
        for (const QString &step : script) {
            if (keys.contains(step))
                QTest::keyClick(m_editor.get(), keys[step].first, keys[step].second);
            else
                QTest::keyClicks(m_editor.get(), step);
        }
    }

    // Takes back all steps and returns how many there were. The cap of 100 ends the loop should
    // CanUndo stay true, so a fault shows as a wrong count instead of a hang.
    int undoAll()
    {
        int steps = 0;
        while (editor().CanUndo() && steps < 100) {
            editor().Undo();
            ++steps;
        }
        return steps;
    }

    // The counter gives every call a file of its own, script1.sql, script2.sql and so on. A short
    // write ends the program, as the test would otherwise compare against a file it did not
    // intend. The file is closed, and so written out, when the function returns.
    QString writeFile(const QByteArray &bytes)
    {
        const QString name = m_dir.filePath(QStringLiteral("script%1.sql").arg(++m_files));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return name;
    }

    QTemporaryDir m_dir;
    int m_files = 0;

private slots:
    void init()
    {
        m_editor = std::make_unique<TPlusMemo>();
        m_editor->resize(400, 300);
        // Pixel positions, scroll bars and key focus need a window that is really on screen, hence
        // the wait below.
        m_editor->show();
        m_editor->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    }
    void cleanup() { m_editor.reset(); }

    void steps_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("undoSteps");
        QTest::newRow("a word is one step") << QStringList{"select"} << QByteArray("select") << 1;
        // The two arrow keys bring the caret back to where it was, yet they end the typing run, so
        // "ab" and "c" are separate steps.
        QTest::newRow("caret moved away and back")
            << QStringList{"ab", "<left>", "<right>", "c"} << QByteArray("abc") << 2;
        QTest::newRow("line break and tab typed within the run")
            << QStringList{"a", "<enter>", "<tab>", "b"} << QByteArray("a\n\tb") << 1;
        // The typed word is one step and the two backspaces are one each, which makes three.
        QTest::newRow("each backspace a step")
            << QStringList{"abc", "<bs>", "<bs>"} << QByteArray("a") << 3;
        QTest::newRow("typing after a deletion is a new step")
            << QStringList{"abc", "<bs>", "d"} << QByteArray("abd") << 3;
        // The x that replaces "bc" starts a step and the y joins it; with the first word that
        // makes two.
        QTest::newRow("replacing a selection, then typing on")
            << QStringList{"abc", "<shift-left>", "<shift-left>", "xy"} << QByteArray("axy") << 2;
        QTest::newRow("overwriting is typing")
            << QStringList{"abc", "<home>", "<ins>", "xy"} << QByteArray("xyc") << 2;
        // Typing, cutting and the two pastes are a step each; pastes do not merge as typed
        // characters do.
        QTest::newRow("cut and paste")
            << QStringList{"ab", "<select-all>", "<cut>", "<paste>", "<paste>"}
            << QByteArray("abab") << 4;
        QTest::newRow("Ctrl+Z undoes the run, typing drops the redo")
            << QStringList{"ab", "<undo>", "c"} << QByteArray("c") << 1;
        // The typed lines are one step. The tab replaces them all instead of indenting them, and
        // is the second.
        QTest::newRow("tab typed over a selection of lines")
            << QStringList{"ab", "<enter>", "cd", "<select-all>", "<tab>"} << QByteArray("\t") << 2;
    }
    void steps()
    {
        QFETCH(QStringList, script);
        QFETCH(QByteArray, text);
        QFETCH(int, undoSteps);
        run(script);
        QCOMPARE(editor().wholeText(), text);
        // The scripts end with a change or after one that dropped the redo steps, so nothing may
        // be left to redo before undoAll runs.
        QVERIFY(!editor().CanRedo());
        QCOMPARE(undoAll(), undoSteps);
        // The editor started empty, so undoing everything must lead back there, and redoing
        // everything must give the same text again.
        QCOMPARE(editor().wholeText(), QByteArray());
        QVERIFY(editor().CanRedo());
        while (editor().CanRedo())
            editor().Redo();
        QCOMPARE(editor().wholeText(), text);
    }

    // A composed character (a dead key, an input method) joins the typing run like any other.
    void composedCharacterIsTyped()
    {
        run({"ab"});
        // The first event only shows the accent as a preview and commits nothing; the second
        // commits the finished letter.
        QInputMethodEvent compose(QString::fromUtf8("\u00b4"), {});
        QApplication::sendEvent(m_editor.get(), &compose);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("\u00e9"));
        QApplication::sendEvent(m_editor.get(), &commit);
        run({"c"});
        QCOMPARE(editor().wholeText(),
                 QByteArray("ab\xc3\xa9"
                            "c"));
        // Scintilla's own undo recording is off, so the step counted next is one that the editor
        // keeps itself.
        QCOMPARE(editor().SendScintilla(Base::SCI_GETUNDOCOLLECTION), 0L);
        QCOMPARE(undoAll(), 1);
        QCOMPARE(editor().wholeText(), QByteArray());
    }

    // Text dropped from another program replaces nothing and is one step.
    void droppedTextIsOneStep()
    {
        run({"ab"});
        QSignalSpy changes(m_editor.get(), &TPlusMemo::OnChange);
        QMimeData data;
        data.setText(QStringLiteral("x\r\ny"));
        QWidget *viewport = editor().viewport();
        // A point at the top left of the view, so that the text lands before the a.
        const QPoint at(2, 4);
        // Enter, move and drop follow one another as in a real drag, all with the same data
        // object, which has to outlive them.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QCOMPARE(editor().wholeText(), QByteArray("x\nyab"));
        QCOMPARE(changes.count(), 1);
        // One step for the typed "ab" and one for the drop, whose CR LF has become a single LF.
        QCOMPARE(undoAll(), 2);
    }

    // What the buttons show after each change event, and how many events came.
    void buttonsFollowEachChange_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("states"); // per event: U/u undo on/off, R/r redo on/off
        // Two letters raise two events although they are one undo step, so a single undo turns
        // undo off and redo on.
        QTest::newRow("type, undo, redo")
            << QStringList{"se", "<undo>", "<redo>"} << QString("Ur Ur uR Ur");
        QTest::newRow("typing after undo disables redo")
            << QStringList{"s", "<undo>", "t"} << QString("Ur uR Ur");
        QTest::newRow("backspace to empty")
            << QStringList{"ab", "<bs>", "<bs>"} << QString("Ur Ur Ur Ur");
        QTest::newRow("moving the caret raises nothing")
            << QStringList{"a", "<left>", "<right>", "<home>"} << QString("Ur");
    }
    void buttonsFollowEachChange()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, states);
        QStringList seen;
        // The buttons are read inside the event, so the steps must already be up to date when
        // OnChange is raised; a late update would show the state before the change.
        connect(m_editor.get(), &TPlusMemo::OnChange, this, [&] {
            seen << QString(editor().CanUndo() ? "U" : "u") + (editor().CanRedo() ? "R" : "r");
        });
        run(script);
        QCOMPARE(seen.join(' '), states);
    }

    void clearingAnEmptyEditorDoesNothing()
    {
        // Leaves the editor empty but with three steps: the typing and two backspaces.
        run({"ab", "<bs>", "<bs>"});
        QSignalSpy changes(m_editor.get(), &TPlusMemo::OnChange);
        editor().clearLines();
        editor().setWholeText({});
        // Replacing nothing by nothing is no change, so the steps survive too, and the undo below
        // brings back the a that was deleted last.
        QCOMPARE(changes.count(), 0);
        QVERIFY(editor().CanUndo());
        editor().Undo();
        QCOMPARE(editor().wholeText(), QByteArray("a"));
    }

    void replacingTheWholeTextDiscardsTheSteps_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("clear") << QByteArray();
        QTest::newRow("set") << QByteArray("select 1");
    }
    void replacingTheWholeTextDiscardsTheSteps()
    {
        QFETCH(QByteArray, text);
        // Leaves a step on either side, the typing to undo and the backspace to redo, so that the
        // loss of both can be seen.
        run({"abc", "<bs>", "<undo>"});
        QVERIFY(editor().CanUndo() && editor().CanRedo());
        QSignalSpy changes(m_editor.get(), &TPlusMemo::OnChange);
        editor().setWholeText(text);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(editor().wholeText(), text);
        QVERIFY(!editor().CanUndo());
        QVERIFY(!editor().CanRedo());
        // The key must not bring the old text back either.
        run({"<undo>"});
        QCOMPARE(editor().wholeText(), text);
    }

    // Changes made one after the other on a text of x's, each replacing the end of the text;
    // each counts the bytes it removed or replaced, never the bytes it put in.
    void undoSizeLimit_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<int>("undoSteps");
        QTest::addColumn<int>("left"); // bytes left after undoing all that can be undone
        // The limit is 65536 bytes. A paste over no selection removes nothing, so its own size
        // does not count towards it.
        QTest::newRow("a paste at the limit") << 0 << QList<Change>{{0, 65536}} << 1 << 0;
        QTest::newRow("two pastes at the limit")
            << 0 << QList<Change>{{0, 1}, {0, 65535}} << 2 << 0;
        QTest::newRow("a paste over the limit into an empty editor")
            << 0 << QList<Change>{{0, 70000}} << 1 << 0;
        QTest::newRow("a paste over the limit keeps the steps before it")
            << 0 << QList<Change>{{0, 1}, {0, 2}, {0, 70000}} << 3 << 0;
        // Only the 65536 bytes replaced are counted, which is just within the limit; the 70000 put
        // in are not.
        QTest::newRow("a replacement counts what it replaced")
            << 65536 << QList<Change>{{65536, 70000}} << 1 << 65536;
        QTest::newRow("removing at the limit") << 65536 << QList<Change>{{65536, 0}} << 1 << 65536;
        // One byte over the limit: the removal cannot be undone, and the text stays empty.
        QTest::newRow("removing over the limit") << 65537 << QList<Change>{{65537, 0}} << 0 << 0;
        QTest::newRow("two removals at the limit")
            << 65536 << QList<Change>{{1, 0}, {65535, 0}} << 2 << 65536;
        // 1 + 65536 is one byte too many, so the first removal is forgotten. Undoing the second
        // gives back 65536 bytes, and the byte removed first stays gone.
        QTest::newRow("over the limit drops the oldest")
            << 65537 << QList<Change>{{1, 0}, {65536, 0}} << 1 << 65536;
        // The text has grown to 65537 + 70000 + 3 = 135540 bytes, and all of them are replaced by
        // one. That alone is over the limit, so no step is left, not even for the pastes, and the
        // one byte remains.
        QTest::newRow("a replacement over the limit drops the pastes before it")
            << 65537 << QList<Change>{{0, 70000}, {0, 3}, {135540, 1}} << 0 << 1;
    }
    void undoSizeLimit()
    {
        QFETCH(int, start);
        QFETCH(QList<Change>, changes);
        QFETCH(int, undoSteps);
        QFETCH(int, left);
        editor().setWholeText(QByteArray(start, 'x'));
        for (const Change &change : changes) {
            // Read again for every change, since the one before has moved the end. The x's and y's
            // are one byte each, so counts of characters and of bytes agree.
            const qsizetype end = editor().byteCount();
            editor().setSelectionPositions(end - change.removed, end);
            if (change.inserted == 0) {
                run({"<del>"});
            } else {
                QGuiApplication::clipboard()->setText(QString(change.inserted, u'y'));
                run({"<paste>"});
            }
        }
        const QByteArray text = editor().wholeText();
        QCOMPARE(undoAll(), undoSteps);
        QCOMPARE(editor().wholeText().size(), left);
        // Whatever was undone must come back exactly, including steps that hold more inserted
        // bytes than the limit.
        while (editor().CanRedo())
            editor().Redo();
        QCOMPARE(editor().wholeText(), text);
    }

    void deletionOverTheLimitCannotBeUndone()
    {
        // 80000 bytes in one deletion are more than the limit of 65536, so the step is not kept.
        editor().setWholeText(QByteArray(40000, 'a') + QByteArray(40000, 'b'));
        run({"<select-all>", "<del>"});
        QCOMPARE(editor().wholeText(), QByteArray());
        QVERIFY(!editor().CanUndo());
    }

    void doubleClickSelectsAWord_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("clickAt");
        QTest::addColumn<QByteArray>("selected");
        // The selection runs from the start of the word through the separators that follow it,
        // here a single space.
        QTest::newRow("word and the separators after it")
            << QByteArray("select a.b, c") << 1 << QByteArray("select ");
        // Byte 7 is the a. The period is a separator, so it is taken in and the b after it is not.
        QTest::newRow("period bounds a word")
            << QByteArray("select a.b, c") << 7 << QByteArray("a.");
        QTest::newRow("comma and space taken in")
            << QByteArray("select a.b, c") << 9 << QByteArray("b, ");
        QTest::newRow("parentheses belong to the word, colon bounds it")
            << QByteArray("x(y):z") << 0 << QByteArray("x(y):");
        QTest::newRow("tab and semicolon") << QByteArray("go;\tnext") << 0 << QByteArray("go;\t");
        QTest::newRow("not over the line end")
            << QByteArray("last, \nnext") << 2 << QByteArray("last, ");
        // A click on a separator starts the selection there and leaves out the word before it.
        QTest::newRow("a separator and the ones after it")
            << QByteArray("a, b") << 1 << QByteArray(", ");
        // The click positions are bytes: the euro sign fills bytes 1 to 3, and the selection must
        // not split it.
        QTest::newRow("euro sign inside a word")
            << QByteArray("a\u20acb c") << 0 << QByteArray("a\u20acb ");
        QTest::newRow("clicked on the euro sign")
            << QByteArray("a\u20acb c") << 1 << QByteArray("a\u20acb ");
        QTest::newRow("en dash inside a word")
            << QByteArray("x\u2013y z") << 0 << QByteArray("x\u2013y ");
        QTest::newRow("no-break space inside a word")
            << QByteArray("a\u00a0b c") << 3 << QByteArray("a\u00a0b ");
        // Bytes that are not valid UTF-8 belong to the word, even \xa0, which is a no-break space
        // in Latin-1.
        QTest::newRow("bytes of a Latin-1 file")
            << QByteArray("select caf\xe9\xa0x, 1") << 8 << QByteArray("caf\xe9\xa0x, ");
        QTest::newRow("a period before a sign")
            << QByteArray("x.\u20acy") << 2 << QByteArray("\u20acy");
        QTest::newRow("the period only") << QByteArray("x.\u20acy") << 1 << QByteArray(".");
        // Byte 6 is the line break. The click selects the last word of that line and does not go
        // on to the next.
        QTest::newRow("beyond the end of a line")
            << QByteArray("a caf\xe9\nb") << 6 << QByteArray("caf\xe9");
    }
    void doubleClickSelectsAWord()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, clickAt);
        QFETCH(QByteArray, selected);
        editor().setWholeText(text);
        // Both messages take the position as their second argument; the first is unused and stays
        // zero.
        const auto at = [&](unsigned msg) {
            return int(editor().SendScintilla(msg, 0UL, static_cast<long>(clickAt)));
        };
        // A few pixels right and down from the corner, so that the click hits the character and
        // not the edge it shares with the one before.
        const QPoint point(at(Base::SCI_POINTXFROMPOSITION) + 2,
                           at(Base::SCI_POINTYFROMPOSITION) + 4);
        // What a window system delivers for a double click: press, release, double click,
        // release (QTest::mouseDClick sends a different sequence).
        QWidget *viewport = editor().viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, point);
        QMouseEvent twice(QEvent::MouseButtonDblClick, point, viewport->mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &twice);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, point);
        // The caret may be at either end of the selection, so the ends are put in order before the
        // text is cut out.
        const qsizetype start = qMin(editor().anchorPosition(), editor().caretPosition());
        const qsizetype end = qMax(editor().anchorPosition(), editor().caretPosition());
        QCOMPARE(editor().wholeText().mid(start, end - start), selected);
    }

    void insertKeySwitchesToOverwrite()
    {
        run({"abc", "<home>"});
        const auto caretStyle = [&] { return editor().SendScintilla(Base::SCI_GETCARETSTYLE); };
        QCOMPARE(editor().SendScintilla(Base::SCI_GETCARETWIDTH), 2L);
        QCOMPARE(caretStyle(), long(Base::CARETSTYLE_LINE));
        run({"<ins>"});
        QCOMPARE(caretStyle(), long(Base::CARETSTYLE_BLOCK));
        // The x has replaced the a, and two moves from byte 1 reach the end at byte 3. There is no
        // character to overwrite there, so the caret is a line although overwriting is still on.
        run({"x", "<right>", "<right>"}); // at the line end the caret stays thin
        QCOMPARE(editor().wholeText(), QByteArray("xbc"));
        QCOMPARE(caretStyle(), long(Base::CARETSTYLE_LINE));
        // The second press of Insert turns overwriting off again, so the y pushes the text along.
        run({"<ins>", "<home>", "y"});
        QCOMPARE(editor().wholeText(), QByteArray("yxbc"));
        QCOMPARE(caretStyle(), long(Base::CARETSTYLE_LINE));
    }

    // Word wrap: only the vertical scroll bar ever shows, and only while the text needs it.
    void scrollBarsShowWhenNeeded()
    {
        editor().setWholeText(QByteArray(2000, 'w'));
        // Lets the pending layout work run before the scroll bars are looked at.
        QCoreApplication::processEvents();
        QVERIFY(!editor().horizontalScrollBar()->isVisible());
        QVERIFY(!editor().verticalScrollBar()->isVisible());
        // 200 line breaks need more height than the window's 300 pixels, while the long line still
        // wraps instead of asking for a horizontal bar.
        editor().setWholeText(QByteArray(200, '\n') + QByteArray(2000, 'w'));
        QCoreApplication::processEvents();
        QVERIFY(!editor().horizontalScrollBar()->isVisible());
        QVERIFY(editor().verticalScrollBar()->isVisible());
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
        // CR and LF next to each other are one line break in either order, whereas the two CRs in
        // the next row are two.
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\nb");
        QTest::newRow("lone CR") << QByteArray("a\rb\r\r") << QByteArray("a\nb\n\n");
        QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArray("a\nb");
        QTest::newRow("CR LF then LF CR") << QByteArray("a\r\n\n\rb") << QByteArray("a\n\nb");
        QTest::newRow("LF then CR LF") << QByteArray("a\n\r\nb") << QByteArray("a\n\nb");
        // The first LF stands alone, since another LF follows it; the second pairs with the CR.
        // That gives two breaks, and the CR at the end a third.
        QTest::newRow("LF then LF CR") << QByteArray("a\n\n\rb\r") << QByteArray("a\n\nb\n");
        QTest::newRow("CR first") << QByteArray("\rab\n") << QByteArray("\nab\n");
        // The length is given because the literal would otherwise end at the NUL. Loading stops
        // there, so "cd" and its line break are dropped.
        QTest::newRow("NUL at the third byte") << QByteArray("ab\0cd\n", 6) << QByteArray("ab");
        QTest::newRow("trailing spaces kept") << QByteArray("a \t\nb  ") << QByteArray("a \t\nb  ");
        // The bytes are kept as they are in the file, neither converted to UTF-8 nor replaced.
        QTest::newRow("Latin-1 bytes kept")
            << QByteArray("select 'caf\xe9', '\xa0\xff\x80' -- \xe8\n")
            << QByteArray("select 'caf\xe9', '\xa0\xff\x80' -- \xe8\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, text);
        // Gives the editor one step to undo and one to redo, so that the checks below show that
        // loading drops both.
        run({"old", "<bs>", "<undo>"});
        QSignalSpy changes(m_editor.get(), &TPlusMemo::OnChange);
        editor().loadFromFile(writeFile(file));
        QCOMPARE(editor().wholeText(), text);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!editor().CanUndo());
        QVERIFY(!editor().CanRedo());
    }

    // Another program that holds the file locked for writing keeps us out; nothing changes.
    void fileLockedForWriting()
    {
        const QString name = writeFile("select 1");
        QFile writer(name);
        QVERIFY(writer.open(QIODevice::ReadWrite));
        // A flock lock belongs to the opened file and not to the process, so this second opening
        // can play the other program. LOCK_NB makes the call fail at once instead of waiting.
        QCOMPARE(::flock(writer.handle(), LOCK_EX | LOCK_NB), 0);
        run({"abc"});
        QString message;
        try {
            editor().loadFromFile(name);
        } catch (const Exception &e) {
            message = e.message();
        }
        // The message stays empty if nothing is thrown, so this comparison also proves that the
        // load failed.
        QCOMPARE(message, QStringLiteral("Cannot open file %1").arg(name));
        QCOMPARE(editor().wholeText(), QByteArray("abc"));
        QVERIFY(editor().CanUndo());
        ::flock(writer.handle(), LOCK_UN);
        // The same file loads once the lock is gone, so it was the lock that kept it out.
        editor().loadFromFile(name);
        QCOMPARE(editor().wholeText(), QByteArray("select 1"));
    }

    // Unlike setWholeText with an empty text on an empty editor, which raises nothing.
    void loadingAnEmptyFileIntoAnEmptyEditorStillRaisesTheChange()
    {
        QSignalSpy changes(m_editor.get(), &TPlusMemo::OnChange);
        editor().loadFromFile(writeFile({}));
        QCOMPARE(changes.count(), 1);
    }

    void cannotOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QStringLiteral("missing.sql");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("missing folder") << QStringLiteral("nowhere/x.sql");
        // Neither may block the program: a FIFO waits for a writer, /dev/zero never ends.
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        // An absolute name, which QDir::filePath returns unchanged, so the message is expected to
        // hold it as it is.
        QTest::newRow("device") << QStringLiteral("/dev/zero");
    }
    void cannotOpen()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
        const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("fifo")));
        // The folder is shared by all rows, so from the second row on the FIFO is already there
        // and EEXIST is fine.
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0 || errno == EEXIST);
        run({"abc", "<bs>", "<undo>"});
        QSignalSpy changes(m_editor.get(), &TPlusMemo::OnChange);
        const QString fullName = QDir(m_dir.path()).filePath(name);
        QString message;
        try {
            // Given relative to the current folder, the message names the file in full.
            QDir::setCurrent(m_dir.path());
            editor().loadFromFile(name);
        } catch (const Exception &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Cannot open file %1").arg(fullName));
        QCOMPARE(editor().wholeText(), QByteArray("abc"));
        // A load that fails must not touch the editor: text, steps on both sides and the event
        // count are as before.
        QVERIFY(editor().CanUndo() && editor().CanRedo());
        QCOMPARE(changes.count(), 0);
    }
};

// The editor is a widget and needs a full QApplication, which this macro creates.
QTEST_MAIN(TestPlusMemo)
#include "tst_plusmemo.moc"
