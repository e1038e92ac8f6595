#include "playback/GreetingSound.h"

#include "platform/Paths.h"
#include "playback/engine/Engine.h"
#include "settings/Settings.h"

namespace kes {

using namespace engine;

namespace {
const QString GreetingFile = QStringLiteral("greeting.wav");
}

GreetingSound::GreetingSound(Engine &engine)
    : m_engine(engine)
    , m_stream(std::make_shared<std::atomic<Handle>>(0))
{
}

GreetingSound::~GreetingSound()
{
    if (const Handle stream = m_stream->exchange(0))
        m_engine.freeStream(stream);
}

QString GreetingSound::defaultFile()
{
    return Paths::seedFile(GreetingFile);
}

int GreetingSound::deviceFor(const Settings &settings)
{
    // The settings list holds the engine's devices from 1 on (0 is "no sound").
    return settings.boolValue(SettingKey::AutoOutputDevice) ? DeviceDefault
                                                            : settings.intValue(SettingKey::OutputDevice) + 1;
}

bool GreetingSound::greet(const Settings &settings)
{
    if (!settings.boolValue(SettingKey::GreetingSound))
        return false;
    return play(defaultFile(), deviceFor(settings));
}

bool GreetingSound::play(const QString &file, int device)
{
    if (device == DeviceNoSound)
        return false;
    // A device initialised before only becomes the current one again.
    m_engine.init(device, 44100);
    if (m_engine.currentDevice() != device)
        return false;
    const Handle stream = m_engine.openFile(file.toStdString(), FlagAutoFree);
    if (stream == 0)
        return false;
    // A greeting still sounding makes way for the new one.
    if (const Handle previous = m_stream->exchange(stream))
        m_engine.freeStream(previous);
    // The engine frees the stream itself at its end; forget it then. The
    // callback holds the handle's cell, which may outlive this object.
    m_engine.setSync(stream, SyncEnd | SyncOnetime, 0, [cell = m_stream](Handle ended, std::uint32_t) {
        Handle expected = ended;
        cell->compare_exchange_strong(expected, 0);
    });
    if (m_engine.play(stream))
        return true;
    Handle expected = stream;
    if (m_stream->compare_exchange_strong(expected, 0))
        m_engine.freeStream(stream);
    return false;
}

} // namespace kes
