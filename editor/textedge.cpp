#include "editor/textedge.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace TextEdge {

void moveCaretTo(QsciScintillaBase &editor, Edge edge, bool extend)
{
    using Base = QsciScintillaBase;
    const auto send = [&editor](unsigned msg, unsigned long w = 0, long l = 0) {
        return editor.SendScintilla(msg, w, l);
    };
    QWidget *page = editor.viewport();
    // Several selections, a rectangle or a hidden editor: Scintilla's own command.
    if (send(Base::SCI_GETSELECTIONS) > 1 || send(Base::SCI_GETSELECTIONMODE) != Base::SC_SEL_STREAM
        || !page->isVisible()) {
        const bool end = edge == Edge::End;
        send(extend ? (end ? Base::SCI_DOCUMENTENDEXTEND : Base::SCI_DOCUMENTSTARTEXTEND)
                    : (end ? Base::SCI_DOCUMENTEND : Base::SCI_DOCUMENTSTART));
        return;
    }
    const long target = edge == Edge::End ? send(Base::SCI_GETLENGTH) : 0;
    if (extend)
        send(Base::SCI_SETCURRENTPOS, static_cast<unsigned long>(target));
    else
        send(Base::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(target));
    if (edge == Edge::Start) {
        // The first line is at the top however the lines are wrapped.
        send(Base::SCI_SETFIRSTVISIBLELINE, 0);
    } else {
        // First the last page by the line heights known so far: painting it wraps what it
        // shows, and then the caret's line is scrolled to where it really is.
        const long line = send(Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(target));
        const long shown = send(Base::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
        const long top = std::max(0L, shown - send(Base::SCI_LINESONSCREEN) + 1);
        send(Base::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(top));
        page->repaint();
        send(Base::SCI_SCROLLCARET);
    }
    // Up and Down go on from the caret's new place.
    send(Base::SCI_CHOOSECARETX);
}

} // namespace TextEdge
