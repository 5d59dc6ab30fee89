#include "editor/editorview.h"

#include <Qsci/qsciscintillabase.h>

namespace EditorView {

void applyViewSettings(QsciScintillaBase &editor)
{
    using Base = QsciScintillaBase;
    const auto send = [&editor](unsigned msg, unsigned long w = 0, long l = 0) {
        editor.SendScintilla(msg, w, l);
    };
    send(Base::SCI_SETCODEPAGE, Base::SC_CP_UTF8);
    send(Base::SCI_SETEOLMODE, Base::SC_EOL_LF);
    // QScintilla shows annotations by default; with word wrap that lays out every line that
    // a change inserts, which makes loading a large script take seconds.
    send(Base::SCI_ANNOTATIONSETVISIBLE, Base::ANNOTATION_HIDDEN);
    send(Base::SCI_SETWRAPMODE, Base::SC_WRAP_WORD);
    send(Base::SCI_SETHSCROLLBAR, 0);
    for (unsigned long margin = 0; margin < 5; ++margin)
        send(Base::SCI_SETMARGINWIDTHN, margin, 0);
    send(Base::SCI_SETCARETWIDTH, 2);
    // QScintilla's own word-wrap switch keeps the layout of every line ever shown, several
    // times the script's size; the visible page and the caret line are enough.
    send(Base::SCI_SETLAYOUTCACHE, Base::SC_CACHE_PAGE);
    // Scintilla measures each run of one style once and keeps the short ones; SQL repeats its
    // words and punctuation far more often than the default 1024 places hold, and a line of a
    // megabyte has a quarter of a million words.
    send(Base::SCI_SETPOSITIONCACHE, 1 << 18);
}

} // namespace EditorView
