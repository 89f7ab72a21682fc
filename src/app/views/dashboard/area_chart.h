#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

// A small line chart of daily totals: a 52-pixel plot without dots, grid or border, the area under the
// line tinted, and a label under every whole index that has room.
class AreaChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AreaChart)

public:
    static constexpr int kPlotHeight = 52;
    static constexpr int kLabelHeight = 16;

    explicit AreaChart(QWidget *parent = nullptr);

    // y values at x = 0, 1, 2, ...; `labels` holds the text under each index.
    void setSeries(const QList<double> &values, const QStringList &labels, const QColor &color);
    const QList<double> &values() const { return m_values; }
    // The indices whose label is drawn at the current width.
    QList<int> labelledIndices() const;
    QString labelAt(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF pointAt(int index, qreal top, qreal bottom, qreal maximum) const;

    QList<double> m_values;
    QStringList m_labels;
    QColor m_color;
};
