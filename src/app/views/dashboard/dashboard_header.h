#pragma once

#include <QWidget>

class DashboardChip;
class ElidedLabel;
class NetworkStatusIndicator;
class QComboBox;
class QPushButton;
class QToolButton;

// The dashboard's own 68-pixel bar: "Executive Dashboard" with the "AI Pulse Active" chip when there is
// room, and on the right the connectivity chip, a refresh button, the period drop-down and "Ask Korvane
// AI" (a full button when there is room, else an icon button).
class DashboardHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardHeader)

public:
    static constexpr int kPulseChipWidth = 680;
    static constexpr int kFullAskWidth = 620;
    // Below this the period drop-down drops its calendar mark.
    static constexpr int kRoomyWidth = 860;

    explicit DashboardHeader(QWidget *parent = nullptr);

    // Shows `period` in the drop-down without announcing it.
    void setPeriod(const QString &period);
    QString period() const;

    QComboBox *periodBox() const { return m_period; }
    QToolButton *refreshButton() const { return m_refresh; }
    QPushButton *askButton() const { return m_ask; }
    QToolButton *askIconButton() const { return m_askIcon; }
    DashboardChip *pulseChip() const { return m_pulse; }

signals:
    void periodChosen(const QString &period);
    void refreshRequested();
    void askRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitToWidth(int width);

    ElidedLabel *m_title;
    DashboardChip *m_pulse;
    NetworkStatusIndicator *m_network;
    QToolButton *m_refresh;
    QComboBox *m_period;
    QPushButton *m_ask;
    QToolButton *m_askIcon;
};
