/*
 * Keeps one slot per hotkey action, holding its key value, its desktop registration id and its
 * state; id 0 means "not registered". registerAll() reads every value from settings once and
 * registers them in table order. change() releases one slot and registers it again, and refusals
 * reported later by the desktop clear a slot's id. Presses arrive as registration ids, which are
 * matched to an action that runs a playback command. Every state change emits stateChanged for the
 * settings page.
 */
#include "app/GlobalHotkeyBinding.h"

#include "platform/Prompter.h"
#include "playback/PlaybackCommands.h"
#include "playback/SoundControl.h"
#include "settings/Settings.h"

namespace kes {

const std::array<GlobalHotkeyBinding::Row, GlobalHotkeyBinding::Count> &GlobalHotkeyBinding::rows()
{
    // Table order is registration order, so when two rows share a combination, the earlier row
    // keeps it and the later one becomes Duplicate.
    static const std::array<Row, Count> table{{
        {Action::VolumeDown, SettingKey::VolumeDownHotkey, "音量减小"},
        {Action::VolumeUp, SettingKey::VolumeUpHotkey, "音量增大"},
        {Action::PlayStop, SettingKey::PlayStopHotkey, "播放/停止"},
        {Action::Previous, SettingKey::PreviousHotkey, "前一个电台"},
        {Action::Next, SettingKey::NextHotkey, "后一个电台"},
        {Action::Mute, SettingKey::MuteHotkey, "静音设置"},
        {Action::Record, SettingKey::RecordHotkey, "录音设置"},
        {Action::Slower, SettingKey::SlowerHotkey, "放慢"},
        {Action::NormalSpeed, SettingKey::NormalSpeedHotkey, "正常语速"},
        {Action::Faster, SettingKey::FasterHotkey, "加快"},
    }};
    return table;
}

const std::array<GlobalHotkeyBinding::Action, GlobalHotkeyBinding::Count> &GlobalHotkeyBinding::dispatchOrder()
{
    // Same actions as rows(), but with the first two swapped, so a press is checked against volume
    // up first.
    static const std::array<Action, Count> order{
        Action::VolumeUp, Action::VolumeDown, Action::PlayStop, Action::Previous,    Action::Next,
        Action::Mute,     Action::Record,     Action::Slower,   Action::NormalSpeed, Action::Faster};
    return order;
}

QString GlobalHotkeyBinding::stateText(State state)
{
    switch (state) {
    case State::Duplicate: return QStringLiteral("与前面的快捷键重复，未生效");
    case State::Taken: return QStringLiteral("已被其他程序占用，未生效");
    case State::Unsupported: return QStringLiteral("当前桌面不支持全局快捷键");
    case State::UnknownKey: return QStringLiteral("键盘上没有此按键，未生效");
    case State::Empty:
    case State::Pending:
    case State::Registered: break;
    }
    return {};
}

GlobalHotkeyBinding::GlobalHotkeyBinding(Settings &settings, PlaybackCommands &commands,
                                         std::unique_ptr<GlobalHotkeys> hotkeys, std::function<void()> foreground,
                                         QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_commands(commands)
    , m_hotkeys(std::move(hotkeys))
    , m_foreground(std::move(foreground))
{
    // The first argument of pressed is ignored; only the registration id is used.
    connect(m_hotkeys.get(), &GlobalHotkeys::pressed, this, [this](int, quint16 id) { dispatch(id); });
    connect(m_hotkeys.get(), &GlobalHotkeys::refused, this, &GlobalHotkeyBinding::refusedLater);
}

void GlobalHotkeyBinding::refusedLater(quint16 id, GlobalHotkeys::Refusal why)
{
    for (const Row &row : rows()) {
        Slot &slot = m_slots[index(row.action)];
        // Id 0 never matches, so a refusal for an unregistered id changes nothing, and at most one
        // slot is updated.
        if (slot.id != id || id == 0)
            continue;
        slot.id = 0;
        slot.state = stateFor(why);
        Q_EMIT stateChanged(row.action);
        return;
    }
}

GlobalHotkeyBinding::State GlobalHotkeyBinding::stateFor(GlobalHotkeys::Refusal refusal)
{
    switch (refusal) {
    case GlobalHotkeys::Refusal::Accepted: return State::Registered;
    case GlobalHotkeys::Refusal::Unsupported: return State::Unsupported;
    case GlobalHotkeys::Refusal::UnknownKey: return State::UnknownKey;
    case GlobalHotkeys::Refusal::Taken: break;
    }
    // Taken, and any value the switch does not list, maps to Taken.
    return State::Taken;
}

GlobalHotkeyBinding::~GlobalHotkeyBinding() = default;

void GlobalHotkeyBinding::registerAll()
{
    // Runs only once; after this, a changed value reaches the binding only through change().
    if (m_started)
        return;
    m_started = true;
    for (const Row &row : rows()) {
        // Each value is read just before its registration, so the duplicate check sees only rows
        // already registered earlier in table order.
        m_slots[index(row.action)].value = m_settings.intValue(row.key);
        registerSlot(row.action);
    }
}

void GlobalHotkeyBinding::change(Action action, int value)
{
    Slot &slot = m_slots[index(action)];
    // The old registration is released first, so the old combination can no longer fire this
    // action.
    if (slot.id != 0)
        m_hotkeys->remove(slot.id);
    slot.id = 0;
    slot.value = value;
    if (m_started) {
        registerSlot(action);
    } else {
        // Before registerAll(), nothing reaches the desktop; Pending or Empty only tells the
        // settings page what is waiting.
        slot.state = value == 0 ? State::Empty : State::Pending;
        Q_EMIT stateChanged(action);
    }
}

void GlobalHotkeyBinding::registerSlot(Action action)
{
    Slot &slot = m_slots[index(action)];
    slot.id = 0;
    if (slot.value == 0) {
        // None is never handed to the desktop, so it can never fire.
        slot.state = State::Empty;
        Q_EMIT stateChanged(action);
        return;
    }
    bool duplicate = false;
    for (const Slot &other : m_slots)
        duplicate = duplicate || (&other != &slot && other.id != 0 && other.value == slot.value);
    if (duplicate) {
        slot.state = State::Duplicate;
    } else {
        slot.id = m_hotkeys->add(slot.value);
        // add() returns 0 on failure, and lastRefusal() then says why.
        slot.state = stateFor(slot.id != 0 ? GlobalHotkeys::Refusal::Accepted : m_hotkeys->lastRefusal());
    }
    Q_EMIT stateChanged(action);
}

void GlobalHotkeyBinding::dispatch(quint16 id)
{
    // The foreground callback runs on every press, even for id 0 or an id that matches no slot.
    if (m_foreground)
        m_foreground();
    if (id == 0)
        return;
    for (Action action : dispatchOrder()) {
        if (m_slots.at(index(action)).id == id) {
            act(action);
            return;
        }
    }
}

void GlobalHotkeyBinding::act(Action action)
{
    switch (action) {
    // Volume moves in steps of 5 either way.
    case Action::VolumeUp: stepVolume(+5); break;
    case Action::VolumeDown: stepVolume(-5); break;
    case Action::PlayStop: m_commands.togglePlay(); break;
    case Action::Previous: m_commands.previous(); break;
    case Action::Next: m_commands.next(); break;
    case Action::Mute: m_commands.toggleMute(); break;
    case Action::Record: m_commands.record(); break;
    case Action::Slower: m_commands.slower(); break;
    case Action::NormalSpeed: m_commands.normalSpeed(); break;
    case Action::Faster: m_commands.faster(); break;
    }
}

void GlobalHotkeyBinding::stepVolume(int step)
{
    const int position = m_commands.volumePosition();
    // Only a position already at or past a limit is refused, with a message. A position within one
    // step of a limit still moves by the full 5, since position + step is passed on as it is.
    if (step > 0 && position >= SoundControl::MaxVolume) {
        Prompter::current().inform(QStringLiteral("音量值已经为最大！"), QStringLiteral("Kestrune"), true);
        return;
    }
    if (step < 0 && position <= SoundControl::MinVolume) {
        Prompter::current().inform(QStringLiteral("音量值已经为最小！"), QStringLiteral("Kestrune"), true);
        return;
    }
    m_commands.setVolumePosition(position + step);
}

} // namespace kes
