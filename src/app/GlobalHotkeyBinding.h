#pragma once

#include "platform/GlobalHotkeys.h"
#include "settings/SettingsSchema.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace kes {

class PlaybackCommands;
class Settings;

// The ten global hotkeys: registered with the desktop at the first show of
// the main window from the settings' values, changed one at a time from the
// settings' hotkey page, and dispatched to the same playback commands the
// window's buttons call. Each hotkey's registration state is kept, so the
// settings page can say why a key does nothing (another program holds it, a
// duplicate, no global hotkeys on this desktop).
class GlobalHotkeyBinding : public QObject {
    Q_OBJECT
public:
    // The hotkeys in registration order (the settings page's order).
    enum class Action {
        VolumeDown,
        VolumeUp,
        PlayStop,
        Previous,
        Next,
        Mute,
        Record,
        Slower,
        NormalSpeed,
        Faster
    };
    static constexpr int Count = 10;

    struct Row {
        Action action;
        SettingKey key;
        const char *label; // UTF-8 caption of its row
    };
    static const std::array<Row, Count> &rows();
    // The order a press is matched in: volume up before volume down.
    static const std::array<Action, Count> &dispatchOrder();

    enum class State {
        Empty,   // value 0: no hotkey
        Pending, // not registered yet (before the first show)
        Registered,
        Duplicate,   // an earlier hotkey has the same combination
        Taken,       // another program holds the combination
        Unsupported, // no global hotkeys on this desktop
        UnknownKey,  // the keyboard has no such key
    };
    // What the settings row shows for a state; empty for Empty, Pending and Registered.
    static QString stateText(State state);

    // `foreground` brings the program to the front on every press.
    GlobalHotkeyBinding(Settings &settings, PlaybackCommands &commands, std::unique_ptr<GlobalHotkeys> hotkeys,
                        std::function<void()> foreground, QObject *parent = nullptr);
    ~GlobalHotkeyBinding() override;

    // At the first show, after the settings are loaded: the ten values, in order.
    void registerAll();
    bool isStarted() const { return m_started; }
    // A hotkey field changed: its registration is released and the new
    // combination registered at once (before the first show it is only kept).
    void change(Action action, int value);

    quint16 identifier(Action action) const { return m_slots.at(index(action)).id; }
    int value(Action action) const { return m_slots.at(index(action)).value; }
    State state(Action action) const { return m_slots.at(index(action)).state; }

    // A press of the registration `id`.
    void dispatch(quint16 id);

Q_SIGNALS:
    void stateChanged(kes::GlobalHotkeyBinding::Action action);

private:
    struct Slot {
        int value = 0;
        quint16 id = 0;
        State state = State::Empty;
    };
    static int index(Action action) { return int(action); }
    void registerSlot(Action action);
    void refusedLater(quint16 id, GlobalHotkeys::Refusal why);
    static State stateFor(GlobalHotkeys::Refusal refusal);
    void act(Action action);
    void stepVolume(int step);

    Settings &m_settings;
    PlaybackCommands &m_commands;
    std::unique_ptr<GlobalHotkeys> m_hotkeys;
    std::function<void()> m_foreground;
    std::array<Slot, Count> m_slots{};
    bool m_started = false;
};

} // namespace kes
