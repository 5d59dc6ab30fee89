#include "mdi.h"

#include "application.h"

#include <QMainWindow>

// Placeholder until the frame lands.
int TarnixMain(int argc, char **argv)
{
    app::Application application(argc, argv);
    app::setTitle(QStringLiteral("Tarnix"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Tarnix"));
    frame.show();
    return application.exec();
}
