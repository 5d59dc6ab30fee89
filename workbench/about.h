#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tf_about;
}

// The about box: the product, its maker and two links handed to the desktop.
class Tf_about : public QDialog
{
    Q_OBJECT

public:
    explicit Tf_about(QWidget *owner);
    ~Tf_about() override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void l_emailClick();
    void l_urlClick();

    std::unique_ptr<Ui::Tf_about> ui;
};
