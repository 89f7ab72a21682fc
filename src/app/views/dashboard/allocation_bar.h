#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <array>

// A bar 10 pixels high of three segments whose widths follow three relative shares.
class AllocationBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AllocationBar)

public:
    static constexpr int kHeight = 10;

    AllocationBar(std::array<QColor, 3> colors, QWidget *parent = nullptr);

    void setShares(const std::array<int, 3> &shares);
    const std::array<int, 3> &shares() const { return m_shares; }
    // Where each segment is drawn at the current width.
    QList<QRectF> segmentRects() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QColor, 3> m_colors;
    std::array<int, 3> m_shares{1, 1, 1};
};
