/*
 * Builds an engine from a project, or takes a ready one, then creates a view of the asked size and
 * attaches it. With no engine no view is made, which is how callers see failure.
 */
#include "engine/view_controller.h"

#include <QTimer>

namespace engine {

ViewController::ViewController(int width, int height, const EngineProject &project)
    : m_engine(Engine::create(project, &m_error))
{
    createView(width, height);
}

ViewController::ViewController(int width, int height, std::unique_ptr<Engine> engine)
    : m_engine(std::move(engine))
{
    createView(width, height);
}

ViewController::~ViewController()
{
    // The engine deletes its view.
    m_engine.reset();
}

void ViewController::createView(int width, int height)
{
    if (!m_engine)
        return;
    m_view = new EngineView;
    m_view->resize(width, height);
    m_engine->attachView(m_view);
}

void ViewController::startModule()
{
    if (!m_engine)
        return;
    Engine *engine = m_engine.get();
    // The engine is the timer's context, so the queued call is dropped if the engine is destroyed
    // before the loop runs it.
    QTimer::singleShot(0, engine, [engine] { engine->run(); });
}

} // namespace engine
