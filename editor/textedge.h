#pragma once

class QsciScintillaBase;

// Ctrl+Home and Ctrl+End. Scintilla's own commands wrap every line not yet wrapped before they
// scroll (as any caret move past those lines does), which in a big script just loaded takes
// seconds; these wrap only the page they show.
namespace TextEdge {

enum class Edge { Start, End };

// Puts the caret at the start or the end of the text, extending the selection or not, and
// scrolls its line into view.
void moveCaretTo(QsciScintillaBase &editor, Edge edge, bool extend);

} // namespace TextEdge
