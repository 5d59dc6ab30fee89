#pragma once

class TPlusMemo;
class TExtHighlighter;

// The SQL window's editor and highlighter settings.
void setupPlusMemo1(TPlusMemo &editor, TExtHighlighter &highlighter);
