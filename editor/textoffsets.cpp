/*
 * Converts between byte positions in the editor and UTF-16 offsets. The size and units of a
 * character are decided in characterAt alone; scintillaText, scintillaUnits and positionOf step
 * through bytes with it, so text and offsets agree. TextOffsets asks the editor where a line
 * starts in both counts and then walks bytes of that line only. Its constructor sees to the index
 * that the later queries read.
 */
#include "editor/textoffsets.h"

#include <Qsci/qsciscintillabase.h>

using Base = QsciScintillaBase;

namespace {

struct Character
{
    int bytes = 1;
    int units = 1;     // UTF-16 units
    char32_t code = 0; // U+FFFD for what Scintilla takes as not UTF-8
};

constexpr Character notUtf8{1, 1, 0xfffd};

bool isTrail(unsigned char c)
{
    return c >= 0x80 && c < 0xc0;
}

// The answer 1 also covers bytes that cannot lead a sequence: trail bytes, C0 and C1, which could
// only begin overlong forms, and F5 upwards, which would pass U+10FFFF.
int sequenceLength(unsigned char lead)
{
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    return lead >= 0xf0 && lead <= 0xf4 ? 4 : 1;
}

// The character at s as Scintilla measures it (UTF8Classify), so that the units counted here
// agree with its line character index: what it holds invalid is one byte, except the
// noncharacters U+FFFE, U+FFFF, U+FDD0 to U+FDEF and those ending in FFFE or FFFF, which keep
// their length and their units.
Character characterAt(const unsigned char *s, qsizetype left)
{
    const unsigned char lead = s[0];
    if (lead < 0x80)
        return {1, 1, lead};
    const int length = sequenceLength(lead);
    // The length is compared with left before s[1] is read, so a sequence cut off by the end of
    // the bytes is not read past it.
    if (length == 1 || length > left || !isTrail(s[1]))
        return notUtf8;
    if (length == 2)
        return {2, 1, char32_t((lead & 0x1f) << 6 | (s[1] & 0x3f))};
    if (length == 3) {
        // E0 followed by 80 to 9F is an overlong form; ED followed by A0 to BF is a UTF-16
        // surrogate.
        if (!isTrail(s[2]) || (lead == 0xe0 && (s[1] & 0xe0) == 0x80)
            || (lead == 0xed && (s[1] & 0xe0) == 0xa0))
            return notUtf8;
        const char32_t code = (lead & 0x0f) << 12 | (s[1] & 0x3f) << 6 | (s[2] & 0x3f);
        if (code == 0xfffe || code == 0xffff || (code >= 0xfdd0 && code <= 0xfdef))
            return {3, 1, 0xfffd};
        return {3, 1, code};
    }
    if (!isTrail(s[2]) || !isTrail(s[3]))
        return notUtf8;
    // Has to stay ahead of the range test below: F0 8F BF BF is overlong, yet it is taken here as
    // four bytes and two units.
    if ((s[1] & 0x0f) == 0x0f && s[2] == 0xbf && (s[3] == 0xbe || s[3] == 0xbf))
        return {4, 2, 0xfffd};
    // F4 with more than 8F lies past U+10FFFF, and F0 with 80 to 8F is overlong.
    if ((lead == 0xf4 && s[1] > 0x8f) || (lead == 0xf0 && (s[1] & 0xf0) == 0x80))
        return notUtf8;
    return {
        4, 2,
        char32_t((lead & 0x07) << 18 | (s[1] & 0x3f) << 12 | (s[2] & 0x3f) << 6 | (s[3] & 0x3f))};
}

const unsigned char *data(QByteArrayView bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.data());
}

} // namespace

QString scintillaText(QByteArrayView bytes)
{
    QString text;
    // Enough for any input, since no character makes more units than it has bytes.
    text.reserve(bytes.size());
    const unsigned char *s = data(bytes);
    for (qsizetype i = 0; i < bytes.size();) {
        const Character c = characterAt(s + i, bytes.size() - i);
        if (c.units == 1) {
            text += QChar(char16_t(c.code));
        } else if (c.code == 0xfffd) {
            // A four-byte noncharacter counts as two units, so it needs two replacement characters
            // to keep the text as long as scintillaUnits says.
            text += QChar(QChar::ReplacementCharacter);
            text += QChar(QChar::ReplacementCharacter);
        } else {
            text += QChar(QChar::highSurrogate(c.code));
            text += QChar(QChar::lowSurrogate(c.code));
        }
        i += c.bytes;
    }
    return text;
}

qsizetype scintillaUnits(QByteArrayView bytes)
{
    qsizetype units = 0;
    const unsigned char *s = data(bytes);
    for (qsizetype i = 0; i < bytes.size();) {
        const Character c = characterAt(s + i, bytes.size() - i);
        units += c.units;
        i += c.bytes;
    }
    return units;
}

namespace {

constexpr long utf16Index = Base::SC_LINECHARACTERINDEX_UTF16;

QByteArrayView range(const QsciScintillaBase &editor, qsizetype from, qsizetype to)
{
    if (to <= from)
        return {};
    // The view points into the editor's own buffer, so it must be used before the text changes.
    const char *p = reinterpret_cast<const char *>(editor.SendScintilla(
        Base::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), static_cast<long>(to - from)));
    return p ? QByteArrayView(p, to - from) : QByteArrayView();
}

} // namespace

TextOffsets::TextOffsets(const QsciScintillaBase &editor) : m_editor(editor)
{
    // Scintilla counts the allocations of an index, so one that is already there is not allocated
    // again.
    if (!(m_editor.SendScintilla(Base::SCI_GETLINECHARACTERINDEX) & utf16Index))
        m_editor.SendScintilla(Base::SCI_ALLOCATELINECHARACTERINDEX, utf16Index);
}

qsizetype TextOffsets::lineStart(long line) const
{
    return m_editor.SendScintilla(Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

int TextOffsets::offsetOf(qsizetype position) const
{
    position
        = qBound(qsizetype(0), position, qsizetype(m_editor.SendScintilla(Base::SCI_GETLENGTH)));
    const long line
        = m_editor.SendScintilla(Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long base = m_editor.SendScintilla(Base::SCI_INDEXPOSITIONFROMLINE,
                                             static_cast<unsigned long>(line), utf16Index);
    return int(base + scintillaUnits(range(m_editor, lineStart(line), position)));
}

qsizetype TextOffsets::positionOf(int offset) const
{
    offset = qBound(0, offset, count());
    const long line = m_editor.SendScintilla(Base::SCI_LINEFROMINDEXPOSITION,
                                             static_cast<unsigned long>(offset), utf16Index);
    const long base = m_editor.SendScintilla(Base::SCI_INDEXPOSITIONFROMLINE,
                                             static_cast<unsigned long>(line), utf16Index);
    const qsizetype start = lineStart(line);
    const QByteArrayView bytes = range(m_editor, start, lineStart(line + 1));
    const unsigned char *s = data(bytes);
    qsizetype units = offset - base;
    qsizetype i = 0;
    // For offset 2 in "a😀b", the a uses one unit and the emoji needs two where one is left, so the
    // result is byte 1, the emoji's start.
    while (units > 0 && i < bytes.size()) {
        const Character c = characterAt(s + i, bytes.size() - i);
        if (c.units > units)
            break; // between the two units of one character: its start
        units -= c.units;
        i += c.bytes;
    }
    return start + i;
}

// The index supplies the units of the lines before, so only the last line is walked.
int TextOffsets::count() const
{
    return offsetOf(m_editor.SendScintilla(Base::SCI_GETLENGTH));
}

QString TextOffsets::text(qsizetype from, qsizetype to) const
{
    return scintillaText(range(m_editor, from, to));
}
