/*
 * Puts UTF-8 and broken bytes into a live editor and reads, selects and edits them through Qt's
 * accessibility interfaces. The editor counts positions in bytes while assistive technology counts
 * offsets in UTF-16 units, so the tests compare the two countings, with TextOffsets, scintillaText
 * and scintillaUnits as the bridge. A new editor is made before a test or data row and dropped
 * after it, and the small helpers fetch the interface of the current one.
 */
#include "editor/plusmemo.h"
#include "editor/textoffsets.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Base = QsciScintillaBase;

// The SQL editor as assistive technology reads and edits it, asked in process.
class TestEditorAccessible : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPlusMemo> m_editor;

    TPlusMemo &editor() { return *m_editor; }
    // Asked for on every call, because init replaces the editor and a kept pointer would belong to
    // the old one. QAccessible owns the interface, so nothing is deleted here.
    QAccessibleTextInterface *text()
    {
        return QAccessible::queryAccessibleInterface(m_editor.get())->textInterface();
    }
    QAccessibleEditableTextInterface *editable()
    {
        return QAccessible::queryAccessibleInterface(m_editor.get())->editableTextInterface();
    }

private slots:
    void init()
    {
        m_editor = std::make_unique<TPlusMemo>();
        m_editor->resize(400, 300);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    }
    void cleanup() { m_editor.reset(); }

    // The text as it is read out, and its length as Scintilla's own line index counts it.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("read");
        QTest::newRow("ASCII") << QByteArray("select 1") << QStringLiteral("select 1");
        // Fourteen bytes become nine UTF-16 units: the e acute shrinks from two bytes to one unit,
        // the euro sign from three to one, and the smiley from four to a surrogate pair.
        QTest::newRow("two, three and four bytes")
            << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")
            << QStringLiteral("caf\u00e9 \u20ac \U0001F600");
        QTest::newRow("Latin-1 bytes")
            << QByteArray("caf\xe9 \xa0\xff") << QStringLiteral("caf\ufffd \ufffd\ufffd");
        // A sequence that breaks off gives one replacement character per byte, not one for the
        // whole fragment, so both fragments here count two.
        QTest::newRow("sequence cut short")
            << QByteArray("a\xe2\x82 b\xf0\x9f") << QStringLiteral("a\ufffd\ufffd b\ufffd\ufffd");
        // Two, three and three bytes, all invalid, make the eight replacement characters.
        QTest::newRow("overlong and surrogate") << QByteArray("\xc0\x80\xe0\x80\xaf\xed\xa0\x80")
                                                << QString(8, QChar(QChar::ReplacementCharacter));
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << QString(4, QChar(QChar::ReplacementCharacter));
        // U+FFFE and U+FDD0 read as one replacement character, but U+1FFFF takes four bytes and
        // two units, so it reads as two. A single one would shift every offset after it.
        QTest::newRow("noncharacters keep their length")
            << QByteArray("\xef\xbf\xbe|\xef\xb7\x90|\xf0\x9f\xbf\xbf")
            << QStringLiteral("\ufffd|\ufffd|\ufffd\ufffd");
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, read);
        QCOMPARE(scintillaText(bytes), read);
        QCOMPARE(scintillaUnits(bytes), read.size());
        // The second line gives the index something to measure: it starts one unit after the text
        // read, because of the line break. Break and "next" together are the five units added to
        // the character count below.
        editor().setWholeText(bytes + "\nnext");
        const TextOffsets offsets(editor());
        QCOMPARE(editor().SendScintilla(Base::SCI_INDEXPOSITIONFROMLINE, 1UL,
                                        long(Base::SC_LINECHARACTERINDEX_UTF16)),
                 long(read.size() + 1));
        QCOMPARE(text()->text(0, int(read.size())), read);
        QCOMPARE(text()->characterCount(), int(read.size()) + 5);
    }

    // Every character start of a text with lines of all kinds converts both ways, and each
    // offset is the length of the text before it.
    void offsetsAndPositions()
    {
        const QByteArray bytes("select 'caf\xc3\xa9'\n\n-- \xe2\x82\xac\xf0\x9f\x98\x80\xe9x\n"
                               "\xe2\x82\n"
                               "end");
        editor().setWholeText(bytes);
        const TextOffsets offsets(editor());
        // At the end of the text SCI_POSITIONAFTER returns the end again, so the condition alone
        // would never stop the loop; the break inside does.
        for (qsizetype pos = 0; pos <= bytes.size(); pos
             = editor().SendScintilla(Base::SCI_POSITIONAFTER, static_cast<unsigned long>(pos))) {
            const int offset = offsets.offsetOf(pos);
            QCOMPARE(offset, int(scintillaUnits(bytes.first(pos))));
            QCOMPARE(offsets.positionOf(offset), pos);
            if (pos == bytes.size())
                break;
        }
        QCOMPARE(offsets.count(), int(scintillaUnits(bytes)));
        // Offsets outside the text are clamped to its start and its end rather than refused.
        QCOMPARE(offsets.positionOf(-5), 0);
        QCOMPARE(offsets.positionOf(offsets.count() + 5), bytes.size());
        // 0xd83d is the first half of the smiley's surrogate pair. The offset between the halves
        // has no byte position of its own and falls back to the start of the character.
        const int smiley = int(scintillaText(bytes).indexOf(QChar(0xd83d)));
        QCOMPARE(offsets.positionOf(smiley + 1), offsets.positionOf(smiley)); // inside the pair
    }

    void caretAndSelection()
    {
        editor().setWholeText("caf\xc3\xa9 \xe2\x82\xac\nx");
        // The anchor is byte 9 and the caret byte 5, which are offsets 6 and 4. The caret is
        // reported where it is, but the selection comes back in ascending order.
        editor().setSelectionPositions(9, 5); // after the euro sign, back to after the e acute
        QCOMPARE(text()->cursorPosition(), 4);
        QCOMPARE(text()->selectionCount(), 1);
        int start = 0, end = 0;
        text()->selection(0, &start, &end);
        QCOMPARE(QPoint(start, end), QPoint(4, 6));
        // Offset 7 is the x on the second line, byte 10: the e acute adds one byte and the euro
        // sign two. The first offset becomes the anchor and the second the caret.
        text()->setSelection(0, 1, 7);
        QCOMPARE(editor().anchorPosition(), 1);
        QCOMPARE(editor().caretPosition(), 10);
        text()->setCursorPosition(5);
        QCOMPARE(editor().caretPosition(), 6);
        QCOMPARE(text()->selectionCount(), 0);
        // Without a selection both ends are -1, so that an empty one at the caret is not reported.
        text()->selection(0, &start, &end);
        QCOMPARE(QPoint(start, end), QPoint(-1, -1));
        QVERIFY(QAccessible::queryAccessibleInterface(m_editor.get())->state().multiLine);
    }

    // What the pieces of text around an offset are; the lines are "ab c\u20ac\n", "ef g\n", "h".
    void boundaries_data()
    {
        QTest::addColumn<int>("boundary");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("after");
        const int line = QAccessible::LineBoundary;
        const int word = QAccessible::WordBoundary;
        const int character = QAccessible::CharBoundary;
        QTest::newRow("line in the middle") << line << 7 << QStringLiteral("ab c\u20ac\n")
                                            << QStringLiteral("ef g\n") << QStringLiteral("h");
        QTest::newRow("first line")
            << line << 0 << QString() << QStringLiteral("ab c\u20ac\n") << QStringLiteral("ef g\n");
        QTest::newRow("last line")
            << line << 11 << QStringLiteral("ef g\n") << QStringLiteral("h") << QString();
        // Offset 7 is the f of "ef". The piece before it is the euro sign with the line break,
        // without the c, and the space after the word is a piece of its own.
        QTest::newRow("word") << word << 7 << QStringLiteral("\u20ac\n") << QStringLiteral("ef")
                              << QStringLiteral(" ");
        QTest::newRow("character at a line end") << character << 5 << QStringLiteral("\u20ac")
                                                 << QStringLiteral("\n") << QStringLiteral("e");
    }
    void boundaries()
    {
        QFETCH(int, boundary);
        QFETCH(int, offset);
        QFETCH(QString, before);
        QFETCH(QString, at);
        QFETCH(QString, after);
        editor().setWholeText("ab c\xe2\x82\xac\nef g\nh");
        const auto type = QAccessible::TextBoundaryType(boundary);
        const QString all = text()->text(0, text()->characterCount());
        int start = 0, end = 0;
        QCOMPARE(text()->textBeforeOffset(offset, type, &start, &end), before);
        // The offsets handed back must cut the same piece out of the whole text, which also covers
        // the empty pieces before the first line and after the last.
        QCOMPARE(all.mid(start, end - start), before);
        QCOMPARE(text()->textAtOffset(offset, type, &start, &end), at);
        QCOMPARE(all.mid(start, end - start), at);
        QCOMPARE(text()->textAfterOffset(offset, type, &start, &end), after);
        QCOMPARE(all.mid(start, end - start), after);
        QCOMPARE(text()->textAtOffset(offset, QAccessible::NoBoundary, &start, &end), all);
    }

    // Edits through assistive technology are the user's: each is one undo step and raises
    // the change event once.
    void editing_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("caret");
        // The literal is split because the c after \xa9 would otherwise be read as another hex
        // digit.
        QTest::newRow("insert") << 4 << 4 << QStringLiteral("\u00e9")
                                << QByteArray("sele\xc3\xa9"
                                              "ct 1")
                                << 5;
        QTest::newRow("delete") << 0 << 7 << QString() << QByteArray("1") << 0;
        // The six units given shrink to five once CR LF and the lone CR are each one LF, so the
        // caret ends at 7 + 5 = 12.
        QTest::newRow("replace, line ends made LF")
            << 7 << 8 << QStringLiteral("2\r\n3\r4") << QByteArray("select 2\n3\n4") << 12;
        QTest::newRow("the whole text")
            << 0 << 8 << QStringLiteral("\u20ac") << QByteArray("\xe2\x82\xac") << 1;
    }
    void editing()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, insert);
        QFETCH(QByteArray, text);
        QFETCH(int, caret);
        editor().setWholeText("select 1");
        // Attached after the text is set, so that only the edit is counted.
        QSignalSpy changes(m_editor.get(), &TPlusMemo::OnChange);
        // The row picks the call: equal offsets insert, an empty string deletes, and the rest
        // replace.
        if (start == end)
            editable()->insertText(start, insert);
        else if (insert.isEmpty())
            editable()->deleteText(start, end);
        else
            editable()->replaceText(start, end, insert);
        QCOMPARE(editor().wholeText(), text);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(this->text()->cursorPosition(), caret);
        QVERIFY(editor().CanUndo());
        editor().Undo();
        QCOMPARE(editor().wholeText(), QByteArray("select 1"));
        // One undo has used up all there was, so the edit was a single step and setWholeText had
        // left none of its own.
        QVERIFY(!editor().CanUndo());
    }
};

QTEST_MAIN(TestEditorAccessible)
#include "tst_editoraccessible.moc"
