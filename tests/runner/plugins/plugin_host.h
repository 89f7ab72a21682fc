#pragma once

#include "../../support/qt_printers.h"
#include "../../support/run_task.h"
#include "engine/view_controller.h"
#include "runner/plugins/register_plugins.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>

// A top-level window with an engine view as its only child and the real native services registered,
// as the runner sets them up; messages go to the services as the module sends them.
class PluginHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt's own dialogs, so tests can find and answer them.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        m_controller = std::make_unique<engine::ViewController>(
            640, 480, engine::Engine::createWithEntry(engine::EngineProject{}, nullptr));
        m_window.setCentralWidget(m_controller->view());
        runner::plugins::registerPlugins(engine());
    }

    void TearDown() override
    {
        m_window.takeCentralWidget();
        m_controller.reset();
    }

    engine::Engine *engine() const { return m_controller->engine(); }
    QMainWindow &window() { return m_window; }

    QCoro::Task<QVariant> send(const char *channel, const QString &method, const QVariantMap &arguments = {})
    {
        return engine()->messenger()->send(QString::fromLatin1(channel), method, arguments);
    }

    // The one dialog of this type the window has open.
    template<typename Dialog> Dialog *openDialog()
    {
        for (Dialog *dialog : m_window.findChildren<Dialog *>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    static QString errorCodeOf(QCoro::Task<QVariant> task)
    {
        try {
            runTask(std::move(task));
        } catch (const engine::PlatformError &error) {
            return error.code();
        }
        return QStringLiteral("(no error)");
    }

private:
    QMainWindow m_window;
    std::unique_ptr<engine::ViewController> m_controller;
};
