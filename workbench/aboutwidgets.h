#pragma once

#include <QLabel>
#include <QWidget>

// A heading with a one-pixel shadow in the button-highlight colour towards the upper left.
class ShadowLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ShadowLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A label that acts as a link: a click raises clicked.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A band painted as a colour gradient, in the place of a gradient title bar that the window
// manager would not let us paint.
class GradientBand : public QWidget
{
    Q_OBJECT

public:
    explicit GradientBand(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
