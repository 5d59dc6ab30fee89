/*
 * Sets up an editor and a highlighter through setupPlusMemo1() and compares the resulting styles,
 * byte by byte, with strings of marks. marks() makes Scintilla style the whole text and turns the
 * style number at each position into a mark through markOf(), which judges by weight, slant and
 * colour and not by the number itself. The tests build on this to cover single texts, a changed
 * font, edits with their undo, and a text of several megabytes. The wrapping test instead reads
 * the positions at which the bytes are drawn.
 */
#include "editor/exthighlighter.h"
#include "editor/plusmemo.h"
#include "workbench/editorsetup.h"

#include <QTest>

using Base = QsciScintillaBase;

// The SQL window's highlighting, read back from the styles the editor draws with. A mark per
// byte: B bold, S brown string, C blue italic comment, . plain; line ends keep their place.
class TestEditorSetup : public QObject
{
    Q_OBJECT

private:
    TPlusMemo *m_editor = nullptr;
    TExtHighlighter *m_highlighter = nullptr;

    // Both weight and slant must fit as well as the colour, so a style that is bold and italic at
    // once gets no known mark.
    char markOf(int style) const
    {
        const auto send = [&](unsigned msg) {
            return m_editor->SendScintilla(msg, static_cast<unsigned long>(style));
        };
        // QScintilla hands Scintilla the weight negated.
        const bool bold = qAbs(send(Base::SCI_STYLEGETWEIGHT)) >= QFont::DemiBold;
        const bool italic = send(Base::SCI_STYLEGETITALIC) != 0;
        const long fore = send(Base::SCI_STYLEGETFORE); // 0x00BBGGRR
        const QColor plain = m_editor->palette().color(QPalette::Text);
        // Packed in Scintilla's order, red in the lowest byte, so that it can be compared with
        // fore. In the same order 0x004080 is red 0x80, green 0x40 and no blue, and 0xFF0000 is
        // pure blue.
        const long plainFore = plain.red() | plain.green() << 8 | plain.blue() << 16;
        if (bold && !italic && fore == plainFore)
            return 'B';
        if (!bold && !italic && fore == 0x004080)
            return 'S';
        if (!bold && italic && fore == 0xFF0000)
            return 'C';
        if (!bold && !italic && fore == plainFore)
            return '.';
        // No expected string contains this mark, so an unforeseen style fails the comparison at
        // its own place.
        return '?';
    }

    QByteArray marks()
    {
        // Scintilla otherwise styles text only as it needs it for drawing; from 0 to -1 covers the
        // whole document at once.
        m_editor->SendScintilla(Base::SCI_COLOURISE, 0UL, -1L);
        const QByteArray text = m_editor->wholeText();
        QByteArray result;
        // Positions in Scintilla count bytes, which is why the loop runs over the byte array and
        // not over characters.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int style
                = int(m_editor->SendScintilla(Base::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
            result.append(text[i] == '\n' ? '\n' : markOf(style));
        }
        return result;
    }

private slots:
    void init()
    {
        // Runs before every test function and every data row, so no text, font or undo history
        // carries over.
        m_editor = new TPlusMemo;
        m_highlighter = new TExtHighlighter(m_editor);
        setupPlusMemo1(*m_editor, *m_highlighter);
    }
    void cleanup() { delete m_editor; }

    void highlighting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("marks");
        const auto row = [](const char *name, const char *text, const char *marks) {
            QTest::newRow(name) << QByteArray(text) << QByteArray(marks);
        };
        row("keywords in any case", "Create Table t (id int)", "BBBBBB.BBBBB...........");
        row("no keyword inside words", "created tables drop_x index1 x:index",
            "....................................");
        // The period lets index stand as a word of its own, while the colon in x:index above does
        // not.
        row("period and parentheses bound words", "x.index (index table(", "..BBBBB..BBBBB.BBBBB.");
        row("other separators", "DROP;Index,trigger\tdrop", "BBBB.BBBBB.BBBBBBB.BBBB");
        // The seven dots cover select and the blank after it: select is not among the highlighted
        // words.
        row("string and line comment", "select 'drop' -- create", ".......SSSSSS.CCCCCCCCC");
        row("doubled quote", "'it''s' x", "SSSSSSS..");
        row("double quotes and slashes", "\"drop\" // create", "SSSSSS.CCCCCCCCC");
        // A string stops at the line end, so drop on the next line is a keyword again; a block
        // comment, further down, carries on over lines.
        row("unclosed quote ends with its line", "'open drop\ndrop", "SSSSSSSSSS\nBBBB");
        row("quote inside a comment", "-- 'x\ncreate", "CCCCC\nBBBBBB");
        row("comment marks inside a string", "'--/*' drop", "SSSSSS.BBBB");
        row("block comment over lines", "a /* x\ndrop\n*/ drop", "..CCCC\nCCCC\nCC.BBBB");
        row("unclosed block comment runs to the end", "/* x\n'drop'\n\ncreate",
            "CCCC\nCCCCCC\n\nCCCCCC");
        // The star of the opening mark cannot also begin the closing one. The comment therefore
        // stays open and all eight bytes are marked C.
        row("no stop key inside the start key", "/*/ drop", "CCCCCCCC");
        row("comment without a separator", "a--b", ".CCC");
        row("a single hyphen", "a-b", "...");
        row("quote right before a keyword", "'a'drop", "SSS....");
    }
    void highlighting()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, marks);
        m_editor->setWholeText(text);
        // The fetched column hides the method of the same name, hence this->.
        QCOMPARE(this->marks(), marks);
    }

    // The font button's choice becomes the base: keywords stay bold, comments italic.
    void aNewFontKeepsTheStyles()
    {
        m_editor->setWholeText("drop 'x' -- c");
        QFont chosen = m_editor->font();
        chosen.setPointSize(chosen.pointSize() + 5);
        m_editor->setFont(chosen);
        QCOMPARE(marks(), QByteArray("BBBB.SSS.CCCC"));
        QCOMPARE(m_editor->font(), chosen);
        // 13 is the length of the text, so the size is checked for every byte, blanks included.
        for (qsizetype at = 0; at < 13; ++at) {
            const auto style = static_cast<unsigned long>(
                m_editor->SendScintilla(Base::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
            QCOMPARE(m_editor->SendScintilla(Base::SCI_STYLEGETSIZE, style),
                     long(chosen.pointSize()));
        }
    }

    // Word wrap breaks a long line only after a blank, however the highlighter cuts its runs.
    void wrappedLinesBreakAfterBlanks()
    {
        QByteArray line;
        // The factor varies the length of the words: the first pieces are "t0(x_0,y);" and
        // "t7919(x_1,y);", each followed by two blanks. The breaks thus fall at changing places
        // within the pieces.
        for (int i = 0; line.size() < 3000; ++i)
            line += "t" + QByteArray::number(i * 7919) + "(x_" + QByteArray::number(i) + ",y);  ";
        m_editor->resize(230, 400);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        m_editor->setWholeText(line);
        // Paints at once, so that the line is laid out at the narrow width before positions are
        // read.
        m_editor->viewport()->repaint();
        const auto y = [&](qsizetype at) {
            return m_editor->SendScintilla(Base::SCI_POINTYFROMPOSITION, 0UL, long(at));
        };
        int breaks = 0;
        for (qsizetype at = 1; at < line.size(); ++at) {
            // Two neighbouring bytes at the same height stand in the same display row; a change of
            // height marks a break between them.
            if (y(at) == y(at - 1))
                continue;
            ++breaks;
            QVERIFY2(line[at - 1] == ' ', line.mid(at - 10, 20).constData());
        }
        // Without wrapping the loop would check nothing and still pass.
        QVERIFY(breaks > 10);
    }

    // An edit above restyles what follows it, however far down.
    void editsRestyleTheTextBelow_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<QByteArray>("marks");
        QTest::newRow("closing a comment") << QByteArray("/* a\nb\nc drop") << 6 << QByteArray("*/")
                                           << QByteArray("CCCC\nCCC\n..BBBB");
        QTest::newRow("opening a comment")
            << QByteArray("x\ny\ndrop") << 0 << QByteArray("/*") << QByteArray("CCC\nC\nCCCC");
    }
    void editsRestyleTheTextBelow()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, position);
        QFETCH(QByteArray, inserted);
        QFETCH(QByteArray, marks);
        m_editor->setWholeText(text);
        // Styles the whole text before the edit, so stale styles below it would show up. The
        // result is also what Undo must bring back.
        const QByteArray before = this->marks();
        m_editor->SendScintilla(Base::SCI_INSERTTEXT, static_cast<unsigned long>(position),
                                inserted.constData());
        QCOMPARE(this->marks(), marks);
        m_editor->Undo();
        QCOMPARE(this->marks(), before);
    }

    // A range far longer than the highlighter hands Scintilla at once, styled in one go: the
    // comment's state and every line's place carry across the pieces.
    void longRangeStyledInPieces()
    {
        QByteArray text = "/* open\n";
        while (text.size() < 3 * 1024 * 1024)
            text += "drop 'x' -- y\n";
        text += "*/ drop";
        m_editor->setWholeText(text);
        m_editor->SendScintilla(Base::SCI_COLOURISE, 0UL, -1L);
        const auto markAt = [&](qsizetype at) {
            return markOf(
                int(m_editor->SendScintilla(Base::SCI_GETSTYLEAT, static_cast<unsigned long>(at))));
        };
        QCOMPARE(markAt(text.size() / 2), 'C');
        QCOMPARE(markAt(text.size() - 6), 'C');
        QCOMPARE(markAt(text.size() - 5), '.');
        QCOMPARE(markAt(text.size() - 1), 'B');
    }
};

QTEST_MAIN(TestEditorSetup)
#include "tst_editorsetup.moc"
