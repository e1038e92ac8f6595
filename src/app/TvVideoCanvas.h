#pragma once

#include <QOpenGLWidget>

namespace kes {

class TvVideoRenderer;

// The video as an OpenGL widget: drawn into a texture that Qt composes with
// the rest of its window. It costs a second drawing of every frame, but it
// is an ordinary widget, and so lives beside Qt WebEngine's views in one
// window (native windows there make the web engine fail). Qt replaces the
// widget's context when it changes windows (full screen): the renderer goes
// with the old context and comes back with the new one.
class TvVideoCanvas : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TvVideoCanvas(TvVideoRenderer &renderer, QWidget *parent = nullptr);
    ~TvVideoCanvas() override;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    // Frees the renderer with this widget's context made current.
    void releaseRenderer();

    TvVideoRenderer &m_renderer;
};

} // namespace kes
