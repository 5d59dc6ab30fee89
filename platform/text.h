#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <utility>

// Small helpers on texts that several layers share.
namespace Text {

// True when the text holds no character above the space.
bool isBlank(QByteArrayView text);
bool isBlank(QStringView text);

// Cuts the text to at most size UTF-16 units, never between the two halves of a surrogate pair.
void truncate(QString &text, qsizetype size);

// Overwrites the characters with zeros where they stand, keeping the size, so that a password
// leaves nothing behind in the memory that held it.
void wipe(QByteArray &bytes);
void wipe(QString &text);

// The bytes of a password, or of a text that holds one, wiped however their scope ends.
struct Secret
{
    Secret() = default;
    explicit Secret(QByteArray secret) : bytes(std::move(secret)) { }
    ~Secret() { wipe(bytes); }
    Secret(const Secret &) = delete;
    Secret &operator=(const Secret &) = delete;

    QByteArray bytes;
};

} // namespace Text
