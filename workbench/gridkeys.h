#pragma once

#include <QObject>

class QAbstractItemView;
class QKeyEvent;

// The result grid's own keys. Ctrl+End reads the rest of the result and selects its last row,
// the real last row and not the last one fetched so far; Ctrl+Home selects the first. Both keep
// the column. A copy takes the current cell's whole value, of which the grid displays only the
// beginning.
class GridKeys : public QObject
{
    Q_OBJECT

public:
    // Installs the keys on the view; they live as long as it does.
    static void install(QAbstractItemView &view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit GridKeys(QAbstractItemView &view);
    bool keyPress(const QKeyEvent &key);
    void goToRow(int row);

    QAbstractItemView &m_view;
};
