/*
 * Hosts the module's single root widget and keeps it sized to the view. It also batches next-frame
 * work: any number of requests before the event loop turns collapse into one zero-delay timer.
 * When that timer fires, the root is polished and laid out, queued callbacks run, and frameReady
 * is emitted.
 */
#include "engine/engine_view.h"

#include <QLayout>
#include <QResizeEvent>
#include <QTimer>

namespace engine {

EngineView::EngineView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

// The old root is removed with deleteLater, so it lives until the event loop runs. m_root is a
// QPointer, so a root deleted elsewhere reads as null.
void EngineView::setRootWidget(QWidget *root)
{
    if (m_root == root)
        return;
    if (m_root)
        m_root->deleteLater();
    m_root = root;
    if (root) {
        root->setParent(this);
        root->setGeometry(rect());
        root->show();
    }
    scheduleFrame();
}

// Without a root the callback waits for the frame that a later setRootWidget schedules.
void EngineView::addNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame.push_back(std::move(callback));
    if (m_root)
        scheduleFrame();
}

void EngineView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

void EngineView::scheduleFrame()
{
    if (m_frameScheduled)
        return;
    m_frameScheduled = true;
    // A frame is ready once the root's pending layout and polish events have run.
    QTimer::singleShot(0, this, [this] { finishFrame(); });
}

// The flag is cleared first and the callbacks are moved out before running. A callback that adds
// another one therefore schedules a fresh frame instead of extending this loop.
void EngineView::finishFrame()
{
    m_frameScheduled = false;
    if (m_root) {
        m_root->ensurePolished();
        if (auto *layout = m_root->layout())
            layout->activate();
    }
    ++m_frames;
    auto callbacks = std::move(m_nextFrame);
    m_nextFrame.clear();
    for (auto &callback : callbacks)
        callback();
    emit frameReady();
}

} // namespace engine
