#pragma once

#include <QFrame>
#include <QLinearGradient>

#include <optional>

class MotionEffect;
class QVariantAnimation;

// The dashboard's panel frame: raises its border and shadow while the pointer is over it (200 ms), with
// an optional minimum height and gradient fill, and an entrance in which it fades in, rises 18 pixels
// and grows from 98.5 % to full size as `entrance` goes from 0 to 1.
class DashboardCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardCard)

public:
    explicit DashboardCard(QWidget *parent = nullptr, std::optional<int> minimumHeight = std::nullopt,
                           std::optional<QLinearGradient> gradient = std::nullopt);

    void setEntrance(qreal progress);
    qreal entrance() const { return m_entrance; }
    qreal hoverProgress() const { return m_hover; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void animateHover(qreal target);
    void applyMotion();

    std::optional<QLinearGradient> m_gradient;
    MotionEffect *m_motion;
    QVariantAnimation *m_hoverAnimation;
    qreal m_hover = 0;
    qreal m_entrance = 1;
};
