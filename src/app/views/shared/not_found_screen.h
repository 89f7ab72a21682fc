#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// What a route that names no screen shows: the route itself and a way back to the dashboard, instead of
// a dashboard that looks as if the link had worked.
class NotFoundScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotFoundScreen)

public:
    using Navigate = std::function<void(const QString &)>;

    NotFoundScreen(const QString &route, Navigate onNavigate, QWidget *parent = nullptr);
};
