#include "workbench/resultgrid.h"

#include "dataaccess/resultmodel.h"
#include "platform/application.h"
#include "platform/text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

class GridKeys : public QObject
{
public:
    explicit GridKeys(QAbstractItemView &view) : QObject(&view), m_view(view) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        bool handled = false;
        if (watched == &m_view && event->type() == QEvent::KeyPress)
            App::guarded([&] { handled = keyPress(*static_cast<QKeyEvent *>(event)); });
        return handled;
    }

private:
    bool keyPress(const QKeyEvent &key);
    void goToRow(int row);

    QAbstractItemView &m_view;
};

bool GridKeys::keyPress(const QKeyEvent &key)
{
    auto *model = qobject_cast<ResultModel *>(m_view.model());
    if (!model)
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool toEnd = key.key() == Qt::Key_End;
    if ((toEnd || key.key() == Qt::Key_Home) && (modifiers & Qt::ControlModifier)) {
        if (toEnd)
            model->fetchAll();
        // With Shift the view extends the selection as usual, now to the real last row.
        if (modifiers != Qt::ControlModifier)
            return false;
        goToRow(toEnd ? model->rowCount() - 1 : 0);
        return true;
    }
    if (key.matches(QKeySequence::Copy)) {
        const QModelIndex current = m_view.currentIndex();
        if (current.isValid())
            QGuiApplication::clipboard()->setText(current.data(ResultModel::ValueRole).toString());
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

// Laying text out costs by its length, not by what shows: a cell is painted with no more
// characters than it has pixels on its lines, since none that shows is narrower than a pixel.
// One more keeps the elision mark where the value goes on.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        App::guarded([&] {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            const int lineHeight = qMax(1, opt.fontMetrics.lineSpacing());
            const qsizetype lines = qMax(1, (opt.rect.height() + lineHeight - 1) / lineHeight);
            Text::truncate(opt.text, qsizetype(qMax(opt.rect.width(), 0)) * lines + 1);
            const QWidget *widget = opt.widget;
            QStyle *style = widget ? widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        });
    }
};

} // namespace

void setupResultGrid(QAbstractItemView &view)
{
    view.installEventFilter(new GridKeys(view));
    view.setItemDelegate(new GridDelegate(&view));
    if (auto *model = qobject_cast<ResultModel *>(view.model())) {
        QObject::connect(model, &ResultModel::fetchStarted, &view,
                         App::guard([] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }));
        QObject::connect(model, &ResultModel::fetchFinished, &view,
                         App::guard([] { QGuiApplication::restoreOverrideCursor(); }));
    }
}
