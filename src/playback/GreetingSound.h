#pragma once

#include "playback/engine/EngineConstants.h"

#include <QString>

#include <atomic>
#include <memory>

namespace kes {

class Engine;
class Settings;

// The short chime that greets the user at start when the greeting setting
// (`cici`) is on. It plays as a stream of its own on the program's audio
// engine, beside whatever station starts next, and frees itself when it ends.
// Like the system sound call of old it fails silently: with the "no sound"
// device, without a sound server or without the file, nothing plays.
class GreetingSound {
public:
    explicit GreetingSound(Engine &engine);
    // Frees a greeting that is still playing.
    ~GreetingSound();
    GreetingSound(const GreetingSound &) = delete;
    GreetingSound &operator=(const GreetingSound &) = delete;

    // The shipped greeting, installed beside the seed files.
    static QString defaultFile();
    // The output device a play request would use under these settings.
    static int deviceFor(const Settings &settings);

    // Plays the shipped greeting when the settings ask for it. Returns at once.
    bool greet(const Settings &settings);
    // Starts `file` on `device` (engine numbering) and returns at once; false
    // when nothing could start.
    bool play(const QString &file, int device);
    // The greeting's stream while it plays (0 when none).
    engine::Handle stream() const { return m_stream->load(); }

private:
    Engine &m_engine;
    std::shared_ptr<std::atomic<engine::Handle>> m_stream;
};

} // namespace kes
