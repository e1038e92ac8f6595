#pragma once

#include "tv/ListenToTv.h"
#include "tv/TvList.h"
#include "tv/TvNavigator.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace kes {

class PlaybackCommands;
class Settings;
class StationTable;
class TvPlayer;

// TV mode without widgets: where a TV station opens (the TV page of the main
// window in TV mode, else a TV window of its own), the TV page's commands
// (the recommended list, previous, next, random, leaving TV mode), listen-to-TV
// mode, and the rule that one thing plays at a time: a TV start stops the
// radio stream and a radio start stops every TV player.
class TvController : public QObject {
    Q_OBJECT
public:
    // The selection state a TV window copies when it is shown.
    struct WindowFields {
        QString stationAddress;    // 电台地址
        QString stationKind;       // 视频类型
        QString stationName;       // 电台名称
        QString stationWebAddress; // 电台网址
        QString avKind;            // 电台类型
        // Only a station that is TV on both kinds is played.
        bool playable() const;
    };

    TvController(StationTable &stations, Settings &settings, PlaybackCommands &commands, QObject *parent = nullptr);
    ~TvController() override;

    // The TV page's player.
    TvPlayer &pagePlayer() { return *m_pagePlayer; }
    // Set when a TV station opened in the TV page, cleared on leaving TV mode.
    bool tvPageFlag() const { return m_tvPageFlag; }

    // The TV branch of play selected and of the play/stop toggles: in TV mode
    // the TV page shows the current row, otherwise a new TV window opens.
    void start();
    // The TV page plays the current row and the window takes its name.
    void showCurrentInPage();
    // A TV window starts playing its station.
    void playInWindow(TvPlayer &player, const WindowFields &fields);
    WindowFields currentFields() const;

    // `PlayTV`: every station shown, the first row named exactly `name` (the
    // current row when none is), shown in the TV page.
    void playByName(const QString &name);
    void previous();
    void next();
    void random();
    // The grid menu's "添加到<电视台模式>下的推荐列表中".
    void addCurrentToList();
    // "删除播放列表".
    void clearList();
    TvList list() const { return TvList::userList(); }
    // "退出电视台模式": TV mode off and saved, the session saved, then the
    // program starts anew in normal mode.
    void leaveTvMode();
    // The TV mode button: flips the setting and saves the settings.
    void toggleTvMode();

    bool isListeningToTv() const { return m_listen.isOn(); }
    void setListeningToTv(bool on);

    // TV windows' players join the one-at-a-time rule while they live.
    void adopt(TvPlayer *player);
    // A TV window is made (also the hidden one made at start): the main
    // window's status timer rests while it lives.
    void windowCreated();
    // A TV window shows its station: the status line's title is its name.
    void windowShown(const WindowFields &fields);
    // A TV window closed: the status timer runs again.
    void windowClosed();
    void stopAll();
    bool isPlaying() const;
    QString nowPlaying() const { return m_nowPlaying; }

    // Saves the start-up state (the presets are saved here).
    std::function<void()> saveSession;
    // Starts the program's own executable and ends this process.
    std::function<void()> restart;

Q_SIGNALS:
    void pageRequested(); // main page "4"
    void windowRequested(const kes::TvController::WindowFields &fields);
    void captionChanged(const QString &caption); // the main window's caption
    // PlayTV: the station grid with the tree's first node selected.
    void stationGridRequested();
    void started(const QString &name); // a TV player opens a station
    void stopped();                    // no TV player plays any more
    void listeningToTvChanged(bool on);
    // The codec pack is incomplete: its installer runs, the window hides.
    void codecPackIncomplete();

private:
    void play(TvPlayer &player, const QString &name, const QString &address);
    void showMove(TvNavigator::Move move, bool forward);
    void watch(TvPlayer *player);

    StationTable &m_stations;
    Settings &m_settings;
    PlaybackCommands &m_commands;
    TvPlayer *m_pagePlayer = nullptr;
    QList<QPointer<TvPlayer>> m_players;
    ListenToTv m_listen;
    QString m_nowPlaying;
    bool m_tvPageFlag = false;
};

} // namespace kes
