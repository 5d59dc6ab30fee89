#pragma once

// The bytes that begin and continue a name in a statement's text, as the scans of the text
// (parameter markers, client-side COPY) read them: ASCII letters, the underscore and every byte
// of a multi-byte character begin one; digits continue it.
namespace SqlNames {

inline bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

inline bool isNamePart(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

} // namespace SqlNames
