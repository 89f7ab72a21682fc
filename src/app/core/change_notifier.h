#pragma once

#include <QObject>

// Base of controllers and stateful services: listeners connect to changed().
class ChangeNotifier : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangeNotifier)

public:
    explicit ChangeNotifier(QObject *parent = nullptr)
        : QObject(parent)
    {}

    void notifyListeners() { emit changed(); }

signals:
    void changed();
};
