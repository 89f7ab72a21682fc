#pragma once

#include <QWidget>

// Shown instead of the workspace when business.db cannot be opened: names the file and the store's message.
class StoreErrorScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreErrorScreen)

public:
    StoreErrorScreen(const QString &path, const QString &message, QWidget *parent = nullptr);

signals:
    void retryRequested();
};
