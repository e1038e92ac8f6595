#pragma once

#include <QObject>

#include <memory>

namespace kes {

// System-wide keyboard shortcuts: a combination (a hotkey value, see
// settings/HotkeyCode) is registered with the desktop and reported when
// pressed, whichever program has the focus. Each registration has a non-zero
// 16-bit identifier, valid for this run only.
//
// create() picks the desktop's service: X11 key grabs when the program runs
// on X11; the desktop portal's GlobalShortcuts where the portal offers it
// (Wayland), which may refuse a combination later, after add() returned;
// elsewhere a service that refuses every combination, so that the settings
// say why the keys do nothing. Lives on the user-interface thread.
class GlobalHotkeys : public QObject {
    Q_OBJECT
public:
    enum class Refusal {
        Accepted,
        Unsupported, // no global hotkeys on this desktop
        UnknownKey,  // the value names no key the desktop has
        Taken,       // another program holds the combination
    };

    static std::unique_ptr<GlobalHotkeys> create(QObject *parent = nullptr);

    // Registers a combination: its identifier, or 0 when refused (why: lastRefusal()).
    virtual quint16 add(int value) = 0;
    // Releases a registration; an unknown identifier is ignored.
    virtual void remove(quint16 id) = 0;
    virtual bool isSupported() const = 0;
    Refusal lastRefusal() const { return m_refusal; }

    // Releases the registration `id` (if any) and registers `value`.
    quint16 change(quint16 id, int value);

Q_SIGNALS:
    // A registered combination was pressed (delivered from the event loop).
    void pressed(int value, quint16 id);
    // A registration add() accepted was refused afterwards by the desktop;
    // the identifier is no longer valid.
    void refused(quint16 id, kes::GlobalHotkeys::Refusal why);

protected:
    using QObject::QObject;
    void setRefusal(Refusal refusal) { m_refusal = refusal; }

private:
    Refusal m_refusal = Refusal::Accepted;
};

} // namespace kes
