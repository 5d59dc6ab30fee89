#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

// Seeds the generator that RandomName draws from; called once at start-up.
void seedRandom(std::uint64_t seed);
// A uniformly spread real number in [0, 1).
double randomFraction();
// The decimal text of a whole number from 0 to 1000000: a fresh connection alias.
QString RandomName();
// RandomName's scaling of one draw: times 1000000, halfway values to the even neighbour.
qint64 scaledName(double fraction);

// True when S holds no character above the space.
bool IsBlank(QByteArrayView S);
bool IsBlank(const QString &S);
