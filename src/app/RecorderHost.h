#pragma once

#include "playback/Recorder.h"

#include <functional>

namespace kes {

// What the recorder asks of the window, as small callbacks the window fills.
class RecorderHost final : public Recorder::Host {
public:
    std::function<bool()> playing = [] { return false; };
    std::function<bool()> muted = [] { return false; };
    std::function<void()> mute = [] {};
    std::function<void()> recordingSettings = [] {};

    bool streamPlaying() const override { return playing(); }
    bool isMuted() const override { return muted(); }
    void toggleMute() override { mute(); }
    void showRecordingSettings() override { recordingSettings(); }
    void openFolder(const QString &folder) override;
    void openUrl(const QString &url) override;
    void stopPlanCompletionTimer() override {}
};

} // namespace kes
