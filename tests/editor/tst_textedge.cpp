#include "editor/plusmemo.h"

#include <QScrollBar>
#include <QTest>

#include <memory>

using Base = QsciScintillaBase;

// Ctrl+Home and Ctrl+End in a text of wrapped lines, pressed right after it is set, while
// most of its lines have not been wrapped yet, and again once all of them are.
class TestTextEdge : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TPlusMemo> m_editor;

    long send(unsigned msg, unsigned long w = 0, long l = 0)
    {
        return m_editor->SendScintilla(msg, w, l);
    }
    // The display line of the caret lies on the page, and the page ends with the text's last
    // display line or starts with its first.
    void checkPage(bool atEnd)
    {
        const long first = send(Base::SCI_GETFIRSTVISIBLELINE);
        const long onScreen = send(Base::SCI_LINESONSCREEN);
        const long y = send(Base::SCI_POINTYFROMPOSITION, 0, long(m_editor->caretPosition()));
        const long row = y / send(Base::SCI_TEXTHEIGHT);
        QVERIFY2(y >= 0 && row < onScreen,
                 qPrintable(QStringLiteral("caret on row %1 of %2").arg(row).arg(onScreen)));
        if (atEnd) {
            const long lastLine = send(Base::SCI_GETLINECOUNT) - 1;
            const long lastDisplay
                = send(Base::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lastLine))
                + send(Base::SCI_WRAPCOUNT, static_cast<unsigned long>(lastLine)) - 1;
            QCOMPARE(first + onScreen - 1, lastDisplay);
        } else {
            QCOMPARE(first, 0L);
        }
    }
    void finishWrapping()
    {
        // Scintilla wraps the rest while the event loop is idle.
        for (int i = 0; i < 2000; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        m_editor = std::make_unique<TPlusMemo>();
        m_editor->resize(300, 200);
        m_editor->show();
        m_editor->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        // Lines that wrap to several display lines each, the last one short.
        QByteArray text;
        for (int i = 0; i < 3000; ++i)
            text += "select " + QByteArray::number(i)
                + " from a_table where x = 'some words' or y = 2;\n";
        text += "abcdefghijklmnopqrstuvwxyz\nthe end";
        m_editor->setWholeText(text);
        m_editor->viewport()->repaint();
    }
    void cleanup() { m_editor.reset(); }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("startCaret"); // -1: the end of the text
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("anchor");
        const int end = -1;
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << false << 10 << end << end;
        QTest::newRow("Ctrl+Shift+End") << int(Qt::Key_End) << true << 10 << end << 10;
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << false << end << 0 << 0;
        QTest::newRow("Ctrl+Shift+Home") << int(Qt::Key_Home) << true << end << 0 << end;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, startCaret);
        QFETCH(int, caret);
        QFETCH(int, anchor);
        const qsizetype length = m_editor->byteCount();
        const auto at = [length](int position) { return position < 0 ? length : position; };
        for (bool wrapped : {false, true}) {
            if (wrapped)
                finishWrapping();
            if (at(startCaret) == length) {
                // Scintilla's own move there, with all it wraps, is not under test.
                m_editor->setSelectionPositions(length, length);
                m_editor->SendScintilla(Base::SCI_SCROLLCARET);
            } else {
                m_editor->setSelectionPositions(at(startCaret), at(startCaret));
                m_editor->SendScintilla(Base::SCI_SETFIRSTVISIBLELINE, 0UL);
            }
            m_editor->viewport()->repaint();
            QTest::keyClick(m_editor.get(), Qt::Key(key),
                            Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier));
            m_editor->viewport()->repaint();
            QCOMPARE(m_editor->caretPosition(), at(caret));
            QCOMPARE(m_editor->anchorPosition(), at(anchor));
            checkPage(key == Qt::Key_End);
        }
    }

    // Once the rest is wrapped in the background the page still shows the end, and the scroll
    // bar reaches just that far.
    void theEndStaysShownWhileTheRestIsWrapped()
    {
        QTest::keyClick(m_editor.get(), Qt::Key_End, Qt::ControlModifier);
        m_editor->viewport()->repaint();
        checkPage(true);
        finishWrapping();
        m_editor->viewport()->repaint();
        checkPage(true);
        QScrollBar *bar = m_editor->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(long(bar->value()), send(Base::SCI_GETFIRSTVISIBLELINE));
    }

    // Up goes on from where Ctrl+End left the caret, not from where it stood before.
    void upAfterCtrlEndKeepsTheColumn()
    {
        m_editor->setSelectionPositions(0, 0);
        QTest::keyClick(m_editor.get(), Qt::Key_End, Qt::ControlModifier);
        const long xAtEnd = send(Base::SCI_POINTXFROMPOSITION, 0, long(m_editor->caretPosition()));
        QTest::keyClick(m_editor.get(), Qt::Key_Up);
        const long xAbove = send(Base::SCI_POINTXFROMPOSITION, 0, long(m_editor->caretPosition()));
        const long charWidth = send(Base::SCI_TEXTWIDTH, 0, long("m"));
        QVERIFY2(qAbs(xAbove - xAtEnd) <= charWidth,
                 qPrintable(QStringLiteral("x %1 at the end, %2 above").arg(xAtEnd).arg(xAbove)));
    }
};

QTEST_MAIN(TestTextEdge)
#include "tst_textedge.moc"
