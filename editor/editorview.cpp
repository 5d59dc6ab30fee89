#include "editorview.h"

#include <Qsci/qsciscintillabase.h>

namespace editorview {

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
    send(Base::SCI_SETLAYOUTCACHE, qEnvironmentVariableIntValue("XLC"));
    send(Base::SCI_SETPOSITIONCACHE, qEnvironmentVariableIntValue("XPC"));
}

} // namespace editorview
