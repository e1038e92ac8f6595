#pragma once

#include "playback/engine/EngineConstants.h"
#include "playback/engine/OpenCancel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kes {

namespace engine {
class EngineCore;
}

// The audio engine: output devices, streams from addresses and files, their
// state, attributes, tags, positions, spectrum data and MP3 recording.
//
// Every call may come from any thread. Failing calls return 0 / false / an
// empty value and leave the reason in lastError(), which, like errno, belongs
// to the calling thread. Sync callbacks run on engine threads, never on the
// caller's, and receive copies only.
class Engine {
public:
    struct DeviceInfo {
        std::string name;   // what the user picks from
        std::string driver; // the sink's own name ("" for no sound)
        bool isDefault = false;
        bool initialised = false;
    };

    struct ChannelInfo {
        std::uint32_t freq = 0; // the stream's own sample rate
        std::uint32_t chans = 0;
        std::uint32_t flags = 0;
        std::uint32_t ctype = 0; // engine::ChannelType
        std::uint32_t origres = 0;
        std::string filename;
    };

    // How an address is opened; Auto chooses by what the server sends.
    enum class UrlKind {
        Auto,
        Aac,
        Hls
    };

    // What one open uses. It travels with the call, so that another user of
    // the engine changing the settings meanwhile cannot change a running open.
    struct OpenParams {
        std::optional<int> device;                        // initialised on first use; none: the current device
        int bufferMs = 500;                               // read-ahead buffer (100..30000)
        int prebufPercent = 75;                           // of the buffer the open waits for
        int retries = 5;                                  // reconnect attempts after a drop
        int timeoutMs = 6000;                             // connect and each read
        std::optional<std::string> agent;                 // none: our own agent
        std::optional<std::string> proxy = std::string(); // as setConfigText(ConfigNetProxy)
        bool followPlaylists = true;
        std::shared_ptr<engine::OpenCancel> cancel; // aborts this open only
    };

    using SyncProc = std::function<void(engine::Handle stream, std::uint32_t data)>;
    // An encoder could not write its file (ErrorWrite); called once, on an
    // engine thread.
    using EncoderFailed = std::function<void(int error)>;

    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    static std::uint32_t version(); // 0xAABBCCDD
    static int lastError();

    // Devices: 0 no sound, 1.. the sound server's sinks in its order, -1 default.
    // A device initialised again fails with ErrorAlready and becomes the
    // current one; new streams play on the current device.
    bool init(int device, std::uint32_t freq = 44100);
    bool freeDevice(); // frees the current device and its streams
    std::optional<DeviceInfo> deviceInfo(int device) const;
    int currentDevice() const;

    // Settings for streams opened later.
    bool setConfig(engine::Config option, int value);
    int config(engine::Config option) const;
    // Agent: nullopt = our own agent. Proxy: nullopt = none, "" = the
    // system's (environment), "host:port" or "user:pass@host:port".
    bool setConfigText(engine::Config option, std::optional<std::string> value);
    // The application name and icon name that the sound server shows.
    void setApplication(const std::string &name, const std::string &iconName);

    // The settings made with setConfig, as parameters of an open.
    OpenParams openParams() const;

    // Opens with the engine's settings, or with the given parameters.
    engine::Handle openUrl(const std::string &url, std::uint32_t flags, UrlKind kind = UrlKind::Auto);
    engine::Handle openUrl(const std::string &url, std::uint32_t flags, UrlKind kind, const OpenParams &params);
    engine::Handle openFile(const std::string &path, std::uint32_t flags);
    engine::Handle openFile(const std::string &path, std::uint32_t flags, const OpenParams &params);
    // Aborts every open in progress on other threads (they fail with
    // ErrorEnded); OpenParams::cancel aborts a single one.
    void cancelOpens();
    // How many streams are open (opens in progress not counted).
    std::size_t streamCount() const;

    // Starts or resumes the stream where it is.
    bool play(engine::Handle stream);
    bool pause(engine::Handle stream);
    bool stop(engine::Handle stream);
    bool freeStream(engine::Handle stream);
    int isActive(engine::Handle stream) const; // engine::ActiveState

    std::int64_t filePosition(engine::Handle stream, engine::FilePos mode) const; // -1 on failure
    // NUL-separated texts ended by an empty text (HTTP, ICY) or the raw META text.
    std::optional<std::string> tags(engine::Handle stream, engine::TagType type) const;
    std::uint32_t setSync(engine::Handle stream, std::uint32_t type, std::uint64_t param, SyncProc proc);
    bool removeSync(engine::Handle stream, std::uint32_t sync);

    bool setAttribute(engine::Handle stream, engine::Attribute attrib, float value);
    std::optional<float> attribute(engine::Handle stream, engine::Attribute attrib) const;
    bool slideAttribute(engine::Handle stream, engine::Attribute attrib, float value, std::uint32_t timeMs);
    // Sets the bits of mask to flags (only FlagLoop and FlagAutoFree change);
    // returns the new flags, or -1.
    std::int64_t setFlags(engine::Handle stream, std::uint32_t flags, std::uint32_t mask);
    std::optional<ChannelInfo> channelInfo(engine::Handle stream) const;

    std::int64_t position(engine::Handle stream, engine::PosMode mode = engine::PosByte) const;
    double bytesToSeconds(engine::Handle stream, std::int64_t bytes) const;
    std::int64_t secondsToBytes(engine::Handle stream, double seconds) const;

    // DataFft1024: 512 magnitudes of the last 1024 played samples (mono mix,
    // Hann window, 2|X[k]|/N). Returns the number of bytes written, or -1.
    std::int64_t data(engine::Handle stream, float *out, std::uint32_t what) const;

    // MP3 recording of what the stream plays, with the encoder's defaults.
    // Fails with ErrorCreate when the file cannot be created; a later write
    // failure (a full disk) ends the encoding and is told to onFailure. The
    // file is finished when the encoder is stopped or the stream freed.
    bool startMp3(engine::Handle stream, const std::string &path, std::uint32_t flags = 0,
                  EncoderFailed onFailure = {});
    bool stopEncoder(engine::Handle stream);
    bool isEncoding(engine::Handle stream) const;

private:
    std::unique_ptr<engine::EngineCore> core_;
};

} // namespace kes
