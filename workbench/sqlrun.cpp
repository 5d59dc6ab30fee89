// The SQL window's statements, history and editor commands.
#include "workbench/sql.h"

#include "dataaccess/sdquery.h"
#include "editor/plusmemo.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "ui_sql.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>

void Tf_sql::OpenCursor()
{
    runStatement(true);
}

void Tf_sql::ExecuteSql()
{
    runStatement(false);
}

void Tf_sql::runStatement(bool openCursor)
{
    try {
        // The previous result is closed before the query gets its new text, so after a failure the
        // old rows do not stand beside a statement that did not produce them.
        SDQuery1->Close();
        SDQuery1->setSQL(ui->PlusMemo1->wholeText());
        if (openCursor)
            SDQuery1->Open();
        else
            SDQuery1->execSql();
    } catch (const Exception &e) {
        // The error is logged and passed on to the guard around the command; the lines after the
        // catch are skipped, so a failed statement gets neither a history entry nor an Ok.
        AddLog(e.message());
        throw;
    }
    FHistory->AddStatement(ui->PlusMemo1->wholeText());
    AddLog(QStringLiteral("Ok"));
}

void Tf_sql::fetchFailed(const QString &message)
{
    AddLog(message);
    // Thrown into the App::guard wrapper this slot was connected with, so a failed fetch takes the
    // same way out as a failed statement.
    throw Exception(message);
}

void Tf_sql::HistoryPrev()
{
    // With an empty history the position is 0 and Current would throw; returning here leaves the
    // editor's text alone.
    if (FHistory->IsFirst())
        return;
    // After three statements run in a row the position is 3, one past the end, so the first step
    // back gives entry 2, the one just run.
    FHistory->Prev();
    ui->PlusMemo1->setWholeText(FHistory->Current());
}

void Tf_sql::HistoryNext()
{
    // Also true when the position is past the last entry, so the step below always lands on an
    // existing one.
    if (FHistory->IsLast())
        return;
    FHistory->Next();
    ui->PlusMemo1->setWholeText(FHistory->Current());
}

void Tf_sql::Clearinput1Click()
{
    ui->PlusMemo1->clearLines();
}

// The dialog adds the default suffix to every name without one, also to an existing file
// picked from the list: that file is meant when no file of the suffixed name exists.
namespace {
QString withoutAddedSuffix(const QString &chosen, const QString &suffix)
{
    const QString added = u'.' + suffix;
    if (suffix.isEmpty() || !chosen.endsWith(added) || QFileInfo::exists(chosen))
        return chosen;
    const QString asGiven = chosen.chopped(added.size());
    // If the user picks schema, the dialog returns schema.sql. When only schema exists, that name
    // is returned; when neither exists, schema.sql is kept.
    return QFileInfo(asGiven).isFile() ? asGiven : chosen;
}
} // namespace

void Tf_sql::sb_openddlClick()
{
    // Made for this showing: a file dialog holds a thread and file watches while it exists.
    const std::unique_ptr<QFileDialog> OpenDialog1 = Dialogs::newFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a typed name that does not exist, so acceptance does not mean there is
    // a file to read.
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setNameFilters(
        {QStringLiteral("SQL (*.ddl *.sql *.txt)"), QStringLiteral("All files (*)")});
    OpenDialog1->setDefaultSuffix(QStringLiteral("sql"));
    if (!m_lastFile.isEmpty())
        OpenDialog1->selectFile(m_lastFile);
    if (Dialogs::exec(*OpenDialog1) != QDialog::Accepted)
        return;
    const QStringList chosen = OpenDialog1->selectedFiles();
    if (chosen.isEmpty())
        return;
    // Stored before loading, so the next dialog starts from this file even when loading it throws.
    m_lastFile = withoutAddedSuffix(chosen.first(), OpenDialog1->defaultSuffix());
    ui->PlusMemo1->loadFromFile(m_lastFile);
}

void Tf_sql::sb_fontClick()
{
    QFontDialog FontDialog1(this);
    FontDialog1.setObjectName(QStringLiteral("FontDialog1"));
    FontDialog1.setCurrentFont(ui->PlusMemo1->editorFont());
    if (Dialogs::exec(FontDialog1) == QDialog::Accepted)
        ui->PlusMemo1->setEditorFont(FontDialog1.selectedFont());
}

void Tf_sql::PlusMemo1Change()
{
    // Runs on the editor's change signal, which keeps both buttons matched to what can be undone
    // or redone at that moment.
    ui->sb_undo->setEnabled(ui->PlusMemo1->CanUndo());
    ui->sb_redo->setEnabled(ui->PlusMemo1->CanRedo());
}

void Tf_sql::sb_undoClick()
{
    ui->PlusMemo1->Undo();
}

void Tf_sql::sb_redoClick()
{
    ui->PlusMemo1->Redo();
}
