#pragma once

#include <QString>

namespace kes {

// Writes the current stream's decoded sound to an MP3 file in real time.
// The player implements it over the audio engine's encoder; tests fake it.
class RecordingEncoder {
public:
    virtual ~RecordingEncoder() = default;
    // Starts encoding into `file`; false when the file cannot be created or
    // there is no stream to encode.
    virtual bool startRecording(const QString &file) = 0;
    // Ends the file; nothing when no encoding runs.
    virtual void stopRecording() = 0;
};

} // namespace kes
