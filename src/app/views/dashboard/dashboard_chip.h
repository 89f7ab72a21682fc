#pragma once

#include <QColor>
#include <QWidget>

// A small rounded chip: an optional icon and one line of text. A clickable chip shows a hand cursor,
// brightens under the pointer and emits clicked().
class DashboardChip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardChip)

public:
    struct Look
    {
        QColor foreground;
        QColor background;
        QColor hoverBackground; // the background when invalid
        int pixelSize = 11;
        int height = 24;
    };

    DashboardChip(const QString &icon, const QString &text, const Look &look, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setIcon(const QString &icon);
    void setLook(const Look &look);
    void setClickable(bool clickable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont textFont() const;
    int iconSize() const { return m_look.pixelSize + 3; }

    QString m_icon;
    QString m_text;
    Look m_look;
    bool m_clickable = false;
    bool m_hovered = false;
};
