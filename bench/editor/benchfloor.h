#pragma once

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>

#include <QString>

// What any highlighter must at least do: give every byte a style, here all the plain one.
class FloorLexer : public QsciLexerCustom
{
    Q_OBJECT

public:
    using QsciLexerCustom::QsciLexerCustom;
    const char *language() const override { return "floor"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;
};

// A bare QsciScintilla with the SQL editor's view settings: the least a big script costs.
class FloorEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit FloorEditor(QWidget *parent = nullptr);
    // Reads the file whole and sets it as the text, as plainly as Scintilla allows.
    void loadFile(const QString &name);

private:
    FloorLexer *m_lexer;
};
