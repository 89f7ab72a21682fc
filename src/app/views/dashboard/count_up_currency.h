#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// An amount in whole rupees that counts up from 0 to its value in 850 ms; the type shrinks when the
// final amount would not fit the width.
class CountUpCurrency final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountUpCurrency)

public:
    static constexpr int kDurationMs = 850;

    explicit CountUpCurrency(int pixelSize = 28, QWidget *parent = nullptr);

    // Shows 0 and holds `value` for the next play().
    void setValue(double value);
    // Counts up from 0 to the value.
    void play();
    double value() const { return m_value; }
    // The amount as drawn now.
    QString text() const;
    bool isRunning() const;

    void setColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fittedFont() const;

    QVariantAnimation *m_animation;
    double m_value = 0.0;
    double m_shown = 0.0;
    int m_pixelSize;
    QColor m_color;
};
