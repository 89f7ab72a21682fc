#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// Draws the half circle of the profit gauge: the full track and, from its left end, an arc over
// `fraction` (clamped to 0..1) of it.
class GaugePainter final
{
public:
    static constexpr qreal kStroke = 13;

    GaugePainter(double fraction, QColor track, QColor arc);

    // Centre (width / 2, height - 8) and radius width / 2 - 10.
    static QPointF centre(const QSizeF &size);
    static qreal radius(const QSizeF &size);

    double fraction() const { return m_fraction; }
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const GaugePainter &old) const { return old.m_fraction != m_fraction; }

private:
    double m_fraction;
    QColor m_track;
    QColor m_arc;
};

// The profit-rate gauge, 170 x 105: the half circle with "Profit Rate" and the percentage inside; the
// value runs from 0 to its target in one second.
class SemiCircleGauge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SemiCircleGauge)

public:
    static constexpr int kWidth = 170;
    static constexpr int kHeight = 105;
    static constexpr int kDurationMs = 1000;

    explicit SemiCircleGauge(QWidget *parent = nullptr);

    // Shows 0 and holds `fraction` for the next play().
    void setFraction(double fraction);
    void play();
    double targetFraction() const { return m_target; }
    // The value drawn now.
    double fraction() const { return m_painter.fraction(); }
    // The whole percent of the drawn value: "25%".
    QString percentText() const;
    static QString percentText(double fraction);
    bool isRunning() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void show(double fraction);

    QVariantAnimation *m_animation;
    double m_target = 0.0;
    GaugePainter m_painter;
};
