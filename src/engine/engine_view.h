#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace engine {

// The surface the module draws into. It holds at most one root widget, which fills it.
class EngineView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineView)

public:
    explicit EngineView(QWidget *parent = nullptr);

    // Replaces the root; the old one is deleted. Counts as a new frame.
    void setRootWidget(QWidget *root);
    QWidget *rootWidget() const { return m_root.data(); }

    void addNextFrameCallback(std::function<void()> callback);
    bool hasFrame() const { return m_frames > 0; }

signals:
    void frameReady();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleFrame();
    void finishFrame();

    QPointer<QWidget> m_root;
    std::vector<std::function<void()>> m_nextFrame;
    bool m_frameScheduled = false;
    int m_frames = 0;
};

} // namespace engine
