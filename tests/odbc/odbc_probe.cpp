// Binds the ODBC libraries that LD_LIBRARY_PATH leads to and prints what happened, one line
// per event, for tst_odbc to compare: the warning boxes (with whether the driver manager was
// loaded yet), the bound slots, an environment's round trip, and the releases.
#include "odbc/odbc.h"
#include "odbc/odbc_comp.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <dlfcn.h>

namespace {

bool loaded(const char *fileName)
{
    void *module = dlopen(fileName, RTLD_NOW | RTLD_NOLOAD);
    if (module)
        dlclose(module);
    return module != nullptr;
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Dialogs::setHandler([](QDialog &dialog) {
        auto *box = qobject_cast<QMessageBox *>(&dialog);
        say("box " + (box ? box->text().toUtf8() : QByteArray("?"))
            + (loaded("libodbc.so.2") ? " (driver manager loaded)" : ""));
        return int(QMessageBox::Ok);
    });

    LoadOdbcLibraries();
    QByteArray bound = "bound";
    for (const OdbcBinding::EntryPoint *slot : OdbcBinding::bindingTable()) {
        if (slot->bound())
            bound += QByteArray(" ") + slot->name();
    }
    say(bound);

    {
        TOdbcEnv env;
        env.Open();
        env.ManageDataSources(nullptr);
        say("active " + QByteArray::number(env.Active()) + " sources "
            + QByteArray::number(env.dataSources().size()));
        env.Close();
    }

    say("freeing");
    FreeOdbcLibraries();
    say("freed");
    return 0;
}
