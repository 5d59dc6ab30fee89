/*
 * Opens SQL windows in a frame and reaches their widgets by object name, for tests that set a data
 * source or read the log.
 */
#pragma once

#include "dialogscript.h"
#include "loginanswer.h"
#include "mdi.h"
#include "sql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTest>

// Reaching into a SQL window by the names its form gives its parts.
namespace SqlWindowTest {

template <typename T> T *part(const Tf_sql *w, const char *name)
{
    T *found = w ? w->findChild<T *>(QLatin1String(name)) : nullptr;
    // qFatal ends the test program, so callers use the result without a null check.
    if (!found)
        qFatal("no %s", name);
    return found;
}

inline Tf_sql *newWindow(Tf_mdi &frame)
{
    frame.NewSqlWindow();
    return qobject_cast<Tf_sql *>(frame.ClientArea()->activeSubWindow());
}

inline QStringList logLines(const Tf_sql *w)
{
    return part<QPlainTextEdit>(w, "Memo1")->toPlainText().split(u'\n');
}

inline void selectSource(Tf_sql *w, const QString &name)
{
    auto *sources = part<QComboBox>(w, "cb_datasources");
    // A name that is not in the list gives index -1, which clears the selection.
    sources->setCurrentIndex(sources->findText(name));
}

} // namespace SqlWindowTest
