#pragma once

#include <QString>
#include <QWidget>

// A brief message floating at the bottom of the window, over whatever screen is shown.
class Toast final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Toast)

public:
    enum class Kind
    {
        Success,
        Error,
        Info,
        Warning // amber: a check the user can put right
    };

    // Shows the message over the window of `anchor` for the given time; returns the toast.
    static Toast *show(QWidget *anchor, const QString &text, Kind kind = Kind::Success,
                       int milliseconds = 3000);

    QString text() const { return m_text; }
    Kind kind() const { return m_kind; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Toast(QWidget *host, const QString &text, Kind kind);
    void place();

    QString m_text;
    Kind m_kind;
};
