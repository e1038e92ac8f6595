// The global hotkeys: the binding's registration and dispatch rules with a
// scripted desktop service, then real X11 grabs under the test display with
// key presses sent through the XTEST extension, reaching the commands (the
// mute hotkey silences what the null sink hears).

#include "app/AppSession.h"
#include "app/GlobalHotkeyBinding.h"
#include "app/HotkeyEdit.h"
#include "app/HotkeySettingsPage.h"
#include "app/MainWindow.h"
#include "platform/GlobalHotkeys.h"
#include "platform/NetworkState.h"
#include "platform/PortalHotkeys.h"
#include "platform/X11Hotkeys.h"
#include "playback/PlaybackCommands.h"
#include "settings/Settings.h"
#include "support/SinkMonitor.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace kes;
using Action = GlobalHotkeyBinding::Action;
using State = GlobalHotkeyBinding::State;

namespace {

constexpr int Ctrl = 0x4000;
constexpr int Shift = 0x2000;
constexpr int Alt = 0x8000;

// A desktop service that hands out the identifiers a test scripts and
// refuses the values it names.
class ScriptedHotkeys : public GlobalHotkeys {
public:
    QList<int> added;
    QList<quint16> removed;
    QList<int> taken;
    quint16 fixedId = 0; // non-zero: every registration gets this identifier
    quint16 next = 1;

    quint16 add(int value) override
    {
        added.append(value);
        if (taken.contains(value)) {
            setRefusal(Refusal::Taken);
            return 0;
        }
        setRefusal(Refusal::Accepted);
        return fixedId ? fixedId : next++;
    }
    void remove(quint16 id) override { removed.append(id); }
    bool isSupported() const override { return true; }
};

// Key presses through XTEST on a connection of the test's own.
class Keyboard {
public:
    Keyboard()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~Keyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }
    Display *display() const { return m_display; }

    // Presses the keys in order and releases them in reverse.
    void chord(const QList<KeySym> &keys)
    {
        for (KeySym key : keys)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *it), False, CurrentTime);
        XSync(m_display, False);
    }
    bool lockOn(unsigned mask) const
    {
        Window root, child;
        int x, y, wx, wy;
        unsigned state = 0;
        XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &wx, &wy, &state);
        return state & mask;
    }

private:
    Display *m_display;
};

} // namespace

class TestGlobalHotkeys : public QObject {
    Q_OBJECT

    WindowFixture m_app;

    void openSession(const QList<std::pair<SettingKey, int>> &values)
    {
        Settings settings;
        settings.setValue(SettingKey::GreetingSound, false);
        for (const auto &[key, value] : values)
            settings.setValue(key, value);
        QVERIFY(settings.save());
        m_app.session = std::make_unique<AppSession>();
        m_app.session->create();
        m_app.session->loadSettingsForShow();
    }

    // A binding on the session's commands with a scripted service.
    std::unique_ptr<GlobalHotkeyBinding> scriptedBinding(ScriptedHotkeys *&service, int *foregrounds = nullptr)
    {
        auto owned = std::make_unique<ScriptedHotkeys>();
        service = owned.get();
        return std::make_unique<GlobalHotkeyBinding>(m_app.session->settings(), m_app.session->commands(),
                                                     std::move(owned), [foregrounds] {
                                                         if (foregrounds)
                                                             ++*foregrounds;
                                                     });
    }

    bool onX11() const { return QGuiApplication::platformName() == QLatin1String("xcb"); }

private Q_SLOTS:
    void init()
    {
        m_app.prepare(true);
        QVERIFY(m_app.writeStations({WindowFixture::audioStation(
            "测试电台", QStringLiteral("http://127.0.0.1:%1/tone.mp3").arg(TestPeers::value("ICECAST_PORT")))}));
        NetworkState::force(NetworkState::Forced::Online);
    }
    void cleanup()
    {
        m_app.reset();
        NetworkState::force(NetworkState::Forced::No);
    }

    // Registration in the table's order; none is never handed over; a second
    // hotkey with the same combination stays unregistered; a refused one says so.
    void registersInOrderSkippingNoneAndDuplicates()
    {
        openSession({{SettingKey::VolumeDownHotkey, Ctrl | 'B'},
                     {SettingKey::PlayStopHotkey, Ctrl | 'P'},
                     {SettingKey::NextHotkey, Ctrl | 'B'},
                     {SettingKey::MuteHotkey, 0x76},
                     {SettingKey::FasterHotkey, Alt | 'F'}});
        ScriptedHotkeys *service = nullptr;
        auto binding = scriptedBinding(service);
        service->taken = {0x76};
        QCOMPARE(binding->state(Action::Mute), State::Empty); // nothing before the first show
        QVERIFY(service->added.isEmpty());
        binding->registerAll();
        QCOMPARE(service->added, (QList<int>{Ctrl | 'B', Ctrl | 'P', 0x76, Alt | 'F'}));
        QCOMPARE(binding->state(Action::VolumeDown), State::Registered);
        QCOMPARE(binding->state(Action::VolumeUp), State::Empty);
        QCOMPARE(binding->identifier(Action::VolumeUp), quint16(0));
        QCOMPARE(binding->state(Action::Next), State::Duplicate);
        QCOMPARE(binding->identifier(Action::Next), quint16(0));
        QCOMPARE(binding->state(Action::Mute), State::Taken);
        QCOMPARE(GlobalHotkeyBinding::stateText(State::Taken), QString("已被其他程序占用，未生效"));
        QCOMPARE(binding->state(Action::Faster), State::Registered);

        // A change releases the old registration and registers at once, the
        // speed-up key included; a refused key registers when changed.
        const quint16 faster = binding->identifier(Action::Faster);
        binding->change(Action::Faster, Alt | 'G');
        QCOMPARE(service->removed, QList<quint16>{faster});
        QCOMPARE(service->added.last(), Alt | 'G');
        QCOMPARE(binding->state(Action::Faster), State::Registered);
        binding->change(Action::Mute, 0x77);
        QCOMPARE(binding->state(Action::Mute), State::Registered);
        const qsizetype handedOver = service->added.size();
        binding->change(Action::Mute, 0); // none: released, nothing registered
        QCOMPARE(binding->state(Action::Mute), State::Empty);
        QCOMPARE(service->added.size(), handedOver);
        QCOMPARE(binding->identifier(Action::Mute), quint16(0));
    }

    // A press brings the program forward whatever it is, then acts on the first
    // identifier matching in the dispatch order: volume up before volume down.
    void dispatchOrderLimitsAndMessages()
    {
        openSession({{SettingKey::VolumeDownHotkey, Ctrl | 'D'},
                     {SettingKey::VolumeUpHotkey, Ctrl | 'U'},
                     {SettingKey::FasterHotkey, Ctrl | 'F'}});
        ScriptedHotkeys *service = nullptr;
        int foregrounds = 0;
        auto binding = scriptedBinding(service, &foregrounds);
        service->fixedId = 7; // both volume keys share one identifier
        binding->registerAll();
        PlaybackCommands &commands = m_app.session->commands();
        commands.setVolumePosition(30);
        binding->dispatch(7);
        QCOMPARE(commands.volumePosition(), 35);
        QCOMPARE(foregrounds, 1);
        binding->dispatch(99); // no registration: only the foreground
        QCOMPARE(commands.volumePosition(), 35);
        QCOMPARE(foregrounds, 2);

        // The volume caps at 40, then the message; the bottom at 5 likewise.
        service->fixedId = 0;
        binding->change(Action::VolumeUp, Ctrl | 'U');
        binding->change(Action::VolumeDown, Ctrl | 'D');
        const quint16 up = binding->identifier(Action::VolumeUp);
        const quint16 down = binding->identifier(Action::VolumeDown);
        QVERIFY(up != down && up != 0 && down != 0);
        commands.setVolumePosition(38);
        binding->dispatch(up);
        QCOMPARE(commands.volumePosition(), 40);
        QVERIFY(m_app.prompter->messages.isEmpty());
        binding->dispatch(up);
        QCOMPARE(m_app.prompter->texts(), QStringList{"音量值已经为最大！"});
        QVERIFY(m_app.prompter->messages.last().topmost);
        commands.setVolumePosition(5);
        binding->dispatch(down);
        QCOMPARE(commands.volumePosition(), 5);
        QCOMPARE(m_app.prompter->texts().last(), QString("音量值已经为最小！"));

        // Faster from the normal speed: four steps to 70560, then the message.
        const quint16 faster = binding->identifier(Action::Faster);
        for (int press = 0; press < 4; ++press)
            binding->dispatch(faster);
        QCOMPARE(m_app.prompter->messages.size(), 2);
        binding->dispatch(faster);
        QCOMPARE(m_app.prompter->texts().last(), QString("播放速度已经是最快的了！"));
    }

    // The settings page: a key typed in a field is stored and registered at
    // once; a refusal shows on its row; Backspace clears the hotkey.
    void settingsPageRegistersAndReportsPerRow()
    {
        openSession({{SettingKey::PreviousHotkey, Ctrl | 'B'}, {SettingKey::MuteHotkey, Ctrl | 'M'}});
        ScriptedHotkeys *service = nullptr;
        auto binding = scriptedBinding(service);
        service->taken = {Ctrl | 'M'};
        binding->registerAll();
        Settings &settings = m_app.session->settings();
        HotkeySettingsPage page(settings, *binding);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QCOMPARE(page.field(Action::Previous)->text(), QString("Ctrl+B"));
        QCOMPARE(page.rowMessage(Action::Previous), QString());
        QCOMPARE(page.field(Action::Mute)->text(), QString("Ctrl+M"));
        QCOMPARE(page.rowMessage(Action::Mute), QString("已被其他程序占用，未生效"));

        QTest::keyClick(page.field(Action::Next), Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(settings.intValue(SettingKey::NextHotkey), Ctrl | 'B');
        QCOMPARE(page.rowMessage(Action::Next), QString("与前面的快捷键重复，未生效"));

        QTest::keyClick(page.field(Action::Faster), Qt::Key_F7, Qt::AltModifier);
        QCOMPARE(settings.intValue(SettingKey::FasterHotkey), Alt | 0x76);
        QCOMPARE(service->added.last(), Alt | 0x76);
        QCOMPARE(binding->state(Action::Faster), State::Registered);
        QCOMPARE(page.field(Action::Faster)->text(), QString("Alt+F7"));

        QTest::keyClick(page.field(Action::Mute), Qt::Key_Control, Qt::ControlModifier); // a modifier alone
        QCOMPARE(settings.intValue(SettingKey::MuteHotkey), Ctrl | 'M');
        QTest::keyClick(page.field(Action::Mute), Qt::Key_Backspace);
        QCOMPARE(settings.intValue(SettingKey::MuteHotkey), 0);
        QCOMPARE(page.rowMessage(Action::Mute), QString());

        // A value read from the file later waits for the next start.
        settings.setValue(SettingKey::VolumeDownHotkey, Ctrl | 'D');
        page.load();
        QCOMPARE(page.field(Action::VolumeDown)->text(), QString("Ctrl+D"));
        QCOMPARE(page.rowMessage(Action::VolumeDown), QString("下次启动后生效"));
        // OK / Apply write what the fields show.
        page.field(Action::Record)->setValue(0x77);
        page.apply();
        QCOMPARE(settings.intValue(SettingKey::RecordHotkey), 0x77);
    }

    // The desktop portal (a python3-dbusmock template on the private bus):
    // the combinations are bound as one session's shortcuts, one the desktop
    // leaves out is reported on its row afterwards, and an activation
    // reaches the command.
    void portalBindsReportsRefusalsAndActivates()
    {
        const QString address = TestPeers::value("DBUS_SESSION_BUS_ADDRESS");
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("hotkeys-portal"));
        QVERIFY(bus.isConnected());
        const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
        QVERIFY(!PortalHotkeys::isOffered(bus));

        QProcess mock;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        mock.setProcessEnvironment(env);
        mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mock.start("/usr/bin/python3",
                   {"-m", "dbusmock", "--session", "--template", TestPeers::fixture("portal/global_shortcuts.py"),
                    "--parameters", R"({"taken": ["CTRL+ALT+j"]})"});
        auto stopMock = qScopeGuard([&mock] {
            mock.terminate();
            mock.waitForFinished(5000);
        });
        QVERIFY(QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(portalName).value(); }, 10000));
        QVERIFY(PortalHotkeys::isOffered(bus));
        QCOMPARE(PortalHotkeys::trigger(Ctrl | Alt | 'M'), QString("CTRL+ALT+m"));
        QCOMPARE(PortalHotkeys::trigger(Shift | 0x76), QString("SHIFT+F7"));
        QCOMPARE(PortalHotkeys::trigger(0), QString());

        openSession({{SettingKey::MuteHotkey, Ctrl | Alt | 'M'}, {SettingKey::RecordHotkey, Ctrl | Alt | 'J'}});
        auto portal = std::make_unique<PortalHotkeys>(bus);
        PortalHotkeys *service = portal.get();
        GlobalHotkeyBinding binding(m_app.session->settings(), m_app.session->commands(), std::move(portal), {});
        binding.registerAll();
        QCOMPARE(binding.state(Action::Mute), State::Registered);
        QTRY_COMPARE_WITH_TIMEOUT(binding.state(Action::Record), State::Taken, 10000);
        QCOMPARE(binding.identifier(Action::Record), quint16(0));
        QCOMPARE(binding.state(Action::Mute), State::Registered);

        QSignalSpy pressed(service, &GlobalHotkeys::pressed);
        const auto activate = [&](quint16 id) {
            QDBusMessage signal = QDBusMessage::createMethodCall(portalName, "/org/freedesktop/portal/desktop",
                                                                 "org.freedesktop.DBus.Mock", "EmitSignal");
            signal << QString("org.freedesktop.portal.GlobalShortcuts") << QString("Activated") << QString("osta{sv}")
                   << QVariantList{QVariant::fromValue(QDBusVariant(QVariant::fromValue(
                                       QDBusObjectPath("/org/freedesktop/portal/desktop/session/mock/kestrune2")))),
                                   QVariant::fromValue(QDBusVariant(QString("kestrune-%1").arg(id))),
                                   QVariant::fromValue(QDBusVariant(qulonglong(0))),
                                   QVariant::fromValue(QDBusVariant(QVariantMap()))};
            return bus.call(signal).type() == QDBusMessage::ReplyMessage;
        };
        QVERIFY(!m_app.session->commands().isMuted());
        QVERIFY(activate(binding.identifier(Action::Mute)));
        QTRY_COMPARE(pressed.size(), 1);
        QCOMPARE(pressed.first().at(0).toInt(), Ctrl | Alt | 'M');
        QVERIFY(m_app.session->commands().isMuted());
    }

    // Real grabs: a press with Caps Lock, Num Lock or both on still fires; a
    // combination another client holds is refused and reported, and is free
    // for us once that client lets it go.
    void x11GrabsWithLocksAndAKeyHeldElsewhere()
    {
        if (!onX11())
            QSKIP("needs the X11 display of the test run");
        Keyboard keyboard;
        QVERIFY(keyboard.isOpen());
        X11Hotkeys hotkeys;
        QVERIFY(hotkeys.isSupported());
        QSignalSpy pressed(&hotkeys, &GlobalHotkeys::pressed);
        const int value = Ctrl | Shift | 'K';
        const quint16 id = hotkeys.add(value);
        QVERIFY(id != 0);
        QCOMPARE(hotkeys.add(value), quint16(0)); // the same combination twice

        const struct {
            KeySym lock;
            KeySym second;
        } locks[]
            = {{NoSymbol, NoSymbol}, {XK_Caps_Lock, NoSymbol}, {XK_Num_Lock, NoSymbol}, {XK_Caps_Lock, XK_Num_Lock}};
        for (const auto &lock : locks) {
            for (KeySym key : {lock.lock, lock.second})
                if (key != NoSymbol)
                    keyboard.chord({key});
            pressed.clear();
            keyboard.chord({XK_Control_L, XK_Shift_L, XK_k});
            QTRY_COMPARE(pressed.size(), 1);
            QCOMPARE(pressed.first().at(0).toInt(), value);
            QCOMPARE(pressed.first().at(1).value<quint16>(), id);
            for (KeySym key : {lock.lock, lock.second})
                if (key != NoSymbol)
                    keyboard.chord({key}); // lock off again
        }
        QVERIFY(!keyboard.lockOn(LockMask));

        // Without the modifiers the key is not ours.
        pressed.clear();
        keyboard.chord({XK_k});
        QTest::qWait(200);
        QCOMPARE(pressed.size(), 0);

        // Another client holds Ctrl+Alt+J.
        Display *other = keyboard.display();
        const KeyCode j = XKeysymToKeycode(other, XK_j);
        const unsigned int alt = Mod1Mask;
        XGrabKey(other, j, ControlMask | alt, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
        XSync(other, False);
        QCOMPARE(hotkeys.add(Ctrl | Alt | 'J'), quint16(0));
        QCOMPARE(hotkeys.lastRefusal(), GlobalHotkeys::Refusal::Taken);
        XUngrabKey(other, j, ControlMask | alt, DefaultRootWindow(other));
        XSync(other, False);
        const quint16 jId = hotkeys.add(Ctrl | Alt | 'J');
        QVERIFY(jId != 0);
        pressed.clear();
        keyboard.chord({XK_Control_L, XK_Alt_L, XK_j});
        QTRY_COMPARE(pressed.size(), 1);
        QCOMPARE(pressed.first().at(1).value<quint16>(), jId);

        // Released registrations are free for others again.
        hotkeys.remove(id);
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        const KeyCode k = XKeysymToKeycode(other, XK_k);
        XGrabKey(other, k, ControlMask | ShiftMask, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
        XSync(other, False);
        X11Hotkeys second;
        QCOMPARE(second.add(value), quint16(0));
        XUngrabKey(other, k, ControlMask | ShiftMask, DefaultRootWindow(other));
        XSync(other, False);
    }

    // The program's mute hotkey, pressed on the keyboard while a station
    // plays, silences what the sink hears; pressed again, the sound returns.
    void muteHotkeyTogglesWhatTheSinkHears()
    {
        if (!onX11())
            QSKIP("needs the X11 display of the test run");
        Settings settings;
        settings.setValue(SettingKey::GreetingSound, false);
        settings.setValue(SettingKey::MuteHotkey, Ctrl | Alt | 'M');
        QVERIFY(settings.save());
        QVERIFY(m_app.open());
        GlobalHotkeyBinding *hotkeys = m_app.window->hotkeys();
        QCOMPARE(hotkeys->state(Action::Mute), State::Registered);

        SinkMonitor sink(m_app.dir.filePath("monitor.raw"));
        QVERIFY(sink.waitUntilRecording());
        m_app.doubleClickRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);
        const auto recentPeak = [&sink] {
            const qint64 end = sink.samples();
            return sink.level(end - SinkMonitor::Rate / 4, end).peak;
        };
        QTRY_VERIFY_WITH_TIMEOUT(recentPeak() > 0.05, 10000);

        Keyboard keyboard;
        QVERIFY(keyboard.isOpen());
        keyboard.chord({XK_Control_L, XK_Alt_L, XK_m});
        QTRY_VERIFY(m_app.session->commands().isMuted());
        QTRY_VERIFY_WITH_TIMEOUT(recentPeak() < 0.002, 10000);
        keyboard.chord({XK_Control_L, XK_Alt_L, XK_m});
        QTRY_VERIFY(!m_app.session->commands().isMuted());
        QTRY_VERIFY_WITH_TIMEOUT(recentPeak() > 0.05, 10000);
    }
};

QTEST_MAIN(TestGlobalHotkeys)
#include "TestGlobalHotkeys.moc"
