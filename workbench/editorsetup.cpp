#include "editorsetup.h"

#include "exthighlighter.h"
#include "plusmemo.h"

// Placeholder until the editor lands.
void SetupPlusMemo1(TPlusMemo &editor, TExtHighlighter &highlighter)
{
    editor.setHighlighter(&highlighter);
}
