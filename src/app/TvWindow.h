#pragma once

#include "tv/TvController.h"

#include <QWidget>

namespace kes {

class TvPlayer;
class TvPlayerView;

// A TV window: one TV station outside the main window when TV mode is off.
// A new one opens for every TV start and is freed when closed; its player
// plays the copied station while the window lives.
class TvWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 645;
    static constexpr int DesignHeight = 458;

    TvWindow(TvController &tv, const TvController::WindowFields &fields, QWidget *parent = nullptr);
    ~TvWindow() override;

    const TvController::WindowFields &fields() const { return m_fields; }
    TvPlayer &player() { return *m_player; }
    TvPlayerView *playerView() const { return m_view; }
    // Plays the copied station (nothing when it is not TV on both kinds).
    void start();
    // The settings' TV window size ("tvmode"): 0 normal, 1 maximised, 2 the
    // custom width and height.
    void applySize(int mode, int width, int height);
    // The size the window takes at mode 0.
    static QSize normalSize() { return {DesignWidth, DesignHeight}; }

Q_SIGNALS:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TvController &m_tv;
    TvController::WindowFields m_fields;
    TvPlayer *m_player = nullptr;
    TvPlayerView *m_view = nullptr;
};

} // namespace kes
