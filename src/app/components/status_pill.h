#pragma once

#include <QColor>
#include <QWidget>

// A status word on a soft tint of its colour ("ACTIVE" in green), or, as an avatar, a circle with the
// first letter of a name. Painted: no style sheet, so it looks the same in a table and on a page.
// The colour of a bill's payment status, in any letter case: green "paid", amber "partial", red "pending"
// and "unpaid", grey for anything else.
QColor paymentStatusColour(const QString &status);

class StatusPill final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusPill)

public:
    StatusPill(const QString &text, const QColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

class AvatarBadge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvatarBadge)

public:
    // The first letter of `name` in upper case, "?" when it is empty.
    static QString initialOf(const QString &name);

    AvatarBadge(const QString &name, int diameter, QWidget *parent = nullptr);

    QString letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_letter;
};
