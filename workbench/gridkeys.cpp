/*
 * Filters key presses ahead of the grid's view. A press that keyPress handles stops here, and the
 * others go on to the view's own handling.
 */
#include "gridkeys.h"

#include "application.h"
#include "resultmodel.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

void GridKeys::install(QAbstractItemView &view)
{
    // The view is the filter's parent and deletes it, so the reference the filter holds needs no
    // separate clean-up.
    view.installEventFilter(new GridKeys(view));
}

GridKeys::GridKeys(QAbstractItemView &view) : QObject(&view), m_view(view) { }

bool GridKeys::eventFilter(QObject *watched, QEvent *event)
{
    bool handled = false;
    if (watched == &m_view && event->type() == QEvent::KeyPress)
        app::guarded([&] { handled = keyPress(*static_cast<QKeyEvent *>(event)); });
    return handled;
}

bool GridKeys::keyPress(const QKeyEvent &key)
{
    auto *model = qobject_cast<ResultModel *>(m_view.model());
    if (!model)
        return false;
    // Home and End on the numeric keypad carry an extra modifier, which would make the exact
    // comparison with Ctrl below fail.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool toEnd = key.key() == Qt::Key_End;
    if ((toEnd || key.key() == Qt::Key_Home) && (modifiers & Qt::ControlModifier)) {
        if (toEnd)
            model->fetchAll();
        // With Shift the view extends the selection as usual, now to the real last row.
        if (modifiers != Qt::ControlModifier)
            return false;
        // The row count is read after fetchAll, so it includes the rows just fetched. An empty
        // result gives row -1, whose index is invalid, and goToRow then leaves the selection
        // alone.
        goToRow(toEnd ? model->rowCount() - 1 : 0);
        return true;
    }
    if (key.matches(QKeySequence::Copy)) {
        const QModelIndex current = m_view.currentIndex();
        if (current.isValid())
            QGuiApplication::clipboard()->setText(current.data(ResultModel::ValueRole).toString());
        // The key counts as handled even without a current cell, so the view's own copy never
        // runs.
        return true;
    }
    return false;
}

void GridKeys::goToRow(int row)
{
    // The first record or the last, in the column the user is in.
    const QModelIndex current = m_view.currentIndex();
    const QModelIndex target = m_view.model()->index(row, current.isValid() ? current.column() : 0);
    if (!target.isValid())
        return;
    m_view.selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_view.scrollTo(target);
}
