#pragma once

#include <QWidget>

// The home shown until the sign-in screen and the workspace take its place.
class WelcomeScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WelcomeScreen)

public:
    explicit WelcomeScreen(QWidget *parent = nullptr);
};
