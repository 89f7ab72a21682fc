#pragma once

#include <QWidget>

// A chip that follows the connectivity monitor: "Checking...", "Online" or "Offline". Clicking it asks
// for a check at once.
class NetworkStatusIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkStatusIndicator)

public:
    explicit NetworkStatusIndicator(QWidget *parent = nullptr);

    QString text() const;
    QString tooltipText() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
};
