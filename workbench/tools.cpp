#include "workbench/tools.h"

#include "platform/text.h"

#include <cfenv>
#include <cmath>
#include <random>

namespace {

// Function-local, so that seeding from another unit's initialisation finds it built.
std::mt19937_64 &generator()
{
    static std::mt19937_64 engine;
    return engine;
}

} // namespace

void seedRandom(std::uint64_t seed)
{
    generator().seed(seed);
}

double randomFraction()
{
    // 53 random bits over 2^53: never 1.0, every value equally likely.
    return double(generator()() >> 11) * 0x1.0p-53;
}

qint64 scaledName(double fraction)
{
    // nearbyint rounds in the current mode; to-nearest sends halfway values to the even one.
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double scaled = std::nearbyint(fraction * 1000000.0);
    std::fesetround(oldMode);
    return qint64(scaled);
}

QString RandomName()
{
    return QString::number(scaledName(randomFraction()));
}

bool IsBlank(QByteArrayView S)
{
    return Text::isBlank(S);
}

bool IsBlank(const QString &S)
{
    return Text::isBlank(QStringView(S));
}
