#pragma once

#include <QWidget>

// The Google "G": four arcs in red, blue, yellow and green, and the blue bar.
class GoogleMark final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GoogleMark)

public:
    explicit GoogleMark(int size = 20, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
