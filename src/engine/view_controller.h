#pragma once

#include "engine/engine.h"
#include "engine/engine_view.h"

#include <memory>

namespace engine {

// Creates the engine for a project and a view of the given size for it.
class ViewController final
{
public:
    // On failure engine() or view() is null and error() says why.
    ViewController(int width, int height, const EngineProject &project);
    ViewController(int width, int height, std::unique_ptr<Engine> engine);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    Engine *engine() const { return m_engine.get(); }
    EngineView *view() const { return m_view; }
    const QString &error() const { return m_error; }

    // Runs the module's entry from the event loop, so the services registered before then are reachable.
    void startModule();

private:
    void createView(int width, int height);

    QString m_error; // before m_engine: the engine's creation writes it
    std::unique_ptr<Engine> m_engine;
    EngineView *m_view = nullptr;
};

} // namespace engine
