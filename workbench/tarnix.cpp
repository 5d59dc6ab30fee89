#include "workbench/tarnix.h"

#include "platform/application.h"
#include "workbench/mdi.h"
#include "workbench/sql.h"
#include "workbench/tools.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

// The UTC time of day in milliseconds since midnight.
std::uint64_t utcMillisecondsOfDay()
{
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    return std::uint64_t(now.count() % (24LL * 60 * 60 * 1000));
}

// The unit's initialisation, before the main block runs: the generator behind RandomName is
// seeded once, from the clock.
[[maybe_unused]] const bool randomSeeded = (seedRandom(utcMillisecondsOfDay()), true);

} // namespace

int tarnixMain(int argc, char **argv)
{
    App::Application application(argc, argv);
    App::setTitle(QStringLiteral("Tarnix"));
    auto frame = std::make_unique<Tf_mdi>();
    // Owned by the application object: destroyed at the end, before the frame.
    QPointer<Tf_sql> f_sql = new Tf_sql();
    frame->show();
    application.exec();
    delete f_sql.data();
    frame.reset();
    return 0;
}
