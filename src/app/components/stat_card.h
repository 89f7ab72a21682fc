#pragma once

#include <QColor>
#include <QFrame>

class QLabel;

struct StatCardOptions
{
    QString icon;
    QColor iconColor;      // accent violet when invalid
    QColor iconBackground; // pale violet when invalid
    QString subtitle;
    QString trend;
    bool trendUp = true;
};

// A summary tile: title with an icon square, the value in large type shrunk to fit, and a trend chip
// and subtitle when given.
class StatCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCard)

public:
    using Options = StatCardOptions;

    StatCard(const QString &title, const QString &value, Options options = {}, QWidget *parent = nullptr);

    QString value() const;
    void setValue(const QString &value);
    QString title() const;
    void setTitle(const QString &title);
};
