#pragma once

class QsciScintillaBase;

namespace EditorView {

// How the SQL editor lays out and paints its text: word wrap without horizontal scrolling, no
// margins, a 2-pixel caret, and the caches that keep big scripts quick. The benchmark's bare
// editor takes the same, so that the two differ only in what the SQL editor adds.
void applyViewSettings(QsciScintillaBase &editor);

} // namespace EditorView
