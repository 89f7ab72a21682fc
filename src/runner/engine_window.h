#pragma once

#include "engine/view_controller.h"

#include <QMainWindow>

#include <memory>

namespace runner {

// The top-level window: hosts the engine's view as its only child and shows itself after the first frame.
class EngineWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineWindow)

public:
    explicit EngineWindow(engine::EngineProject project);
    ~EngineWindow() override;

    // Creates the engine, its view and the services; false (with error()) when any of them is missing.
    bool create(const QString &title, QPoint origin, QSize size);
    const QString &error() const { return m_error; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool onCreate();
    void applyTitleBarTheme();

    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_viewController;
    QString m_error;
};

} // namespace runner
