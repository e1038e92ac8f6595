/*
 * Coordinates TV playback between the station table, the settings and the radio playback commands.
 * Every TV player sits in m_players: the page player made in the constructor and each window
 * player passed to adopt. play stops the radio stream and every other active player before it
 * starts one, and a radio start calls stopAll. m_nowPlaying holds the name last started; the
 * player handlers clear it and emit stopped once no player is active. The navigation commands move
 * the table's current row before showCurrentInPage plays it.
 */
#include "tv/TvController.h"

#include "net/CodecPack.h"
#include "net/Services.h"

#include "catalogue/StationTable.h"
#include "platform/Prompter.h"
#include "playback/PlaybackCommands.h"
#include "playback/PlaybackController.h"
#include "settings/Settings.h"
#include "tv/TvPlayer.h"

namespace kes {

namespace {
const QString Caption = QStringLiteral("Kestrune");
}

// Example: a row whose video kind is TV but whose station kind is not is never played by
// playInWindow.
bool TvController::WindowFields::playable() const
{
    return stationKind == Vocab::kTvStation && avKind == Vocab::kTvStation;
}

TvController::TvController(StationTable &stations, Settings &settings, PlaybackCommands &commands, QObject *parent)
    : QObject(parent)
    , m_stations(stations)
    , m_settings(settings)
    , m_commands(commands)
{
    // The page player is adopted at once, so a radio start stops it and its state changes feed the
    // stopped check.
    m_pagePlayer = new TvPlayer(this);
    adopt(m_pagePlayer);
    PlaybackController &playback = commands.playback();
    // A radio station that starts silences every TV player.
    connect(&playback, &PlaybackController::stationStarted, this, &TvController::stopAll);
    connect(&playback, &PlaybackController::tvStationRequested, this, &TvController::start);
}

TvController::~TvController() = default;

void TvController::adopt(TvPlayer *player)
{
    m_players.append(player);
    // Clearing m_nowPlaying before emitting limits stopped to one emission per started station,
    // however many state changes follow.
    connect(player, &TvPlayer::stateChanged, this, [this] {
        if (!isPlaying() && !m_nowPlaying.isEmpty()) {
            m_nowPlaying.clear();
            Q_EMIT stopped();
        }
    });
    // A destroyed window player drops out through the null entries removed from the list. The
    // stopped check is repeated because the player that is gone may have been the one playing.
    connect(player, &QObject::destroyed, this, [this] {
        m_players.removeAll(nullptr);
        if (!isPlaying() && !m_nowPlaying.isEmpty()) {
            m_nowPlaying.clear();
            Q_EMIT stopped();
        }
    });
}

void TvController::windowCreated()
{
    m_commands.playback().stopStatusTimer();
}

void TvController::windowShown(const WindowFields &fields)
{
    m_commands.playback().setUserTitle(fields.stationName);
}

void TvController::windowClosed()
{
    m_commands.playback().startStatusTimer();
}

void TvController::stopAll()
{
    for (TvPlayer *player : std::as_const(m_players)) {
        if (player && player->isActive())
            player->stop();
    }
}

bool TvController::isPlaying() const
{
    for (TvPlayer *player : m_players) {
        if (player && player->isActive())
            return true;
    }
    return false;
}

void TvController::play(TvPlayer &player, const QString &name, const QString &address)
{
    // One thing plays at a time: the radio stream and any other TV player stop.
    m_commands.playback().stopStream();
    for (TvPlayer *other : std::as_const(m_players)) {
        if (other && other != &player && other->isActive())
            other->stop();
    }
    // The name is recorded before the player starts, so the stateChanged handler has something to
    // clear and emits stopped when this player ends.
    m_nowPlaying = name;
    player.play(address);
    Q_EMIT started(name);
}

void TvController::start()
{
    // A configured codec folder that is not filled yet: the installer takes over.
    if (!CodecPack::checkBeforeTv(Services::load())) {
        Q_EMIT codecPackIncomplete();
        return;
    }
    // The flag records that a station opened in the TV page; only leaveTvMode clears it.
    if (m_settings.boolValue(SettingKey::TvModeEnabled)) {
        m_tvPageFlag = true;
        Q_EMIT pageRequested();
    } else {
        Q_EMIT windowRequested(currentFields());
    }
}

TvController::WindowFields TvController::currentFields() const
{
    const Selection &selection = m_commands.playback().selection();
    // The brace list follows the member order of WindowFields: address, video kind, name, listen
    // address (as the web address) and kind.
    return {selection.address, selection.videoKind, selection.name, selection.listenAddress, selection.kind};
}

void TvController::showCurrentInPage()
{
    const QString name = m_stations.text(Field::Name);
    // A radio row has no picture: the page keeps what it shows.
    if (m_stations.text(Field::VideoKind) == Vocab::kTvStation)
        play(*m_pagePlayer, name, m_stations.text(Field::Address));
    // The caption follows the current row even when that row is not TV and nothing new plays.
    Q_EMIT captionChanged(name);
}

void TvController::playInWindow(TvPlayer &player, const WindowFields &fields)
{
    if (fields.playable())
        play(player, fields.stationName, fields.stationAddress);
}

void TvController::playByName(const QString &name)
{
    Q_EMIT stationGridRequested();
    // before is the data index of the current row, kept because clearing the filter renumbers the
    // view rows; it is -1 for an empty table.
    const int before = m_stations.isEmpty() ? -1 : m_stations.dataIndex(m_stations.currentViewRow());
    m_stations.setFilter(QString());
    m_stations.setFiltered(true);
    // Without a row of that name, the row that was current is shown again.
    if (!m_stations.locate(name) && before >= 0) {
        // Example: if before is 7 and the unfiltered view shows it at row 2, the record number set
        // is 3, because record numbers count from 1.
        for (int row = 0; row < m_stations.count(); ++row) {
            if (m_stations.dataIndex(row) == before) {
                m_stations.setRecNo(row + 1);
                break;
            }
        }
    }
    showCurrentInPage();
}

void TvController::showMove(TvNavigator::Move move, bool forward)
{
    const QString message = TvNavigator::message(move, forward);
    if (!message.isEmpty())
        Prompter::current().inform(message, Caption, true);
    if (move == TvNavigator::Move::Moved)
        showCurrentInPage();
}

void TvController::previous()
{
    TvNavigator navigator(m_stations);
    const TvNavigator::Move move = navigator.previous();
    // Only a refused move leaves the stream and the selection alone; a move onto a non-TV row
    // still stops the stream and runs the selection handling.
    if (move != TvNavigator::Move::AtFirst) {
        m_commands.playback().stopStream();
        m_commands.playback().selectionChanged();
    }
    showMove(move, false);
}

void TvController::next()
{
    TvNavigator navigator(m_stations);
    const TvNavigator::Move move = navigator.next();
    if (move != TvNavigator::Move::AtLast) {
        m_commands.playback().stopStream();
        m_commands.playback().selectionChanged();
    }
    showMove(move, true);
}

void TvController::random()
{
    TvNavigator navigator(m_stations);
    const TvNavigator::Move move = navigator.random();
    // random passes forward as false, so a Nothing result shows no message and leaves the stream
    // and the selection untouched.
    if (move == TvNavigator::Move::Moved)
        m_commands.playback().selectionChanged();
    showMove(move, false);
}

void TvController::addCurrentToList()
{
    // As the list's only confirmation is the balloon, a failed write says nothing.
    if (const std::optional<QString> name = list().add(m_stations.text(Field::Name)))
        Notifier::current().balloon(Caption, TvList::addedMessage(*name), Notifier::Icon::Information);
}

void TvController::clearList()
{
    // clear also succeeds when the file never existed, so the cleared message is shown then too.
    if (list().clear())
        Prompter::current().inform(TvList::clearedMessage(), Caption, true);
    else
        Prompter::current().error(QStringLiteral("推荐列表无法删除：") + list().file(), Caption, true);
}

void TvController::toggleTvMode()
{
    m_settings.setValue(SettingKey::TvModeEnabled, !m_settings.boolValue(SettingKey::TvModeEnabled));
    m_settings.save();
}

void TvController::leaveTvMode()
{
    // The mode is saved as off before the session is saved and the process restarts, so the new
    // process starts in normal mode. Either callback may be unset, and its step is then skipped.
    m_settings.setValue(SettingKey::TvModeEnabled, false);
    m_settings.save();
    m_commands.savePresets();
    if (saveSession)
        saveSession();
    m_tvPageFlag = false;
    stopAll();
    if (restart)
        restart();
}

void TvController::setListeningToTv(bool on)
{
    // A repeated request does nothing, so turnOn never replaces a snapshot that is still held.
    if (on == m_listen.isOn())
        return;
    if (on) {
        m_listen.turnOn(m_stations);
    } else if (!m_listen.turnOff(m_stations)) {
        Prompter::current().error(QStringLiteral("电台数据保存失败：") + m_stations.errorString(), Caption, true);
    }
    m_commands.playback().setListenToTvMode(on);
    Q_EMIT listeningToTvChanged(on);
}

} // namespace kes
