#include "odbc_comp.h"

// Placeholder until the component lands.
TOdbcEnv::TOdbcEnv(QObject *owner) : QObject(owner) { }
TOdbcEnv::~TOdbcEnv() = default;
void TOdbcEnv::Open()
{
    SetActive(true);
}
void TOdbcEnv::Close()
{
    SetActive(false);
}
void TOdbcEnv::ManageDataSources(QWidget *)
{
    ReadDataSources();
}
void TOdbcEnv::SetActive(bool value)
{
    FActive = value;
}
void TOdbcEnv::AllocEnv() { }
void TOdbcEnv::SetOdbcVersion() { }
void TOdbcEnv::ReadDataSources() { }
void TOdbcEnv::FreeEnv() { }
