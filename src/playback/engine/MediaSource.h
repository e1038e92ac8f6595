#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;
struct AVDictionary;
struct AVInputFormat;
struct AVIOContext;

namespace kes::engine {

// What a network open needs to know, copied from the engine's settings when
// the open starts (settings changed later apply to later opens).
struct NetOptions {
    int timeoutMs = 6000;
    std::optional<std::string> agent; // nullopt: our own
    std::optional<std::string> proxy; // nullopt: none, "": environment, else host:port
    bool followPlaylists = true;
};

// One demuxed and decoded input (FFmpeg): opens an address or a file, picks its
// audio track and delivers interleaved stereo float at the input's own rate.
// Not thread-safe: one reader thread uses it; abort may be raised from anywhere.
class MediaSource {
public:
    enum class Kind {
        Auto,
        Aac,
        Hls
    };
    enum class ReadResult {
        Frames,
        End,
        Failed
    };

    explicit MediaSource(const std::atomic<bool> &abort);
    ~MediaSource();
    MediaSource(const MediaSource &) = delete;
    MediaSource &operator=(const MediaSource &) = delete;

    // Returns 0 or an engine error code.
    int openUrl(const std::string &url, Kind kind, const NetOptions &options);
    int openFile(const std::string &path);
    // Opens the same address again (after a dropped connection) keeping the
    // output rate; returns 0 or an engine error code.
    int reopen();

    // Decodes the next packet(s) into out (appended, stereo float frames).
    ReadResult read(std::vector<float> &out);
    bool rewind(); // back to the start (local files)

    std::uint32_t sampleRate() const { return outRate_; }
    std::uint32_t channelType() const { return channelType_; }
    std::uint32_t originalResolution() const { return origres_; }
    bool isNetwork() const { return network_; }
    bool isLive() const; // a network stream without a known end
    const std::string &address() const { return address_; }
    const std::string &httpTags() const { return httpTags_; }
    // The ICY metadata text when it has changed since the last call.
    std::optional<std::string> takeMetaChange();
    int lastReadError() const { return lastReadError_; }

    static int mapError(int averror);

private:
    int openInput(const std::string &url, Kind kind, int depth);
    int openPlaylist(const std::string &url, const std::string &body, int depth);
    // The format of a stream read through our own I/O, left at its start;
    // returns 0 or an FFmpeg error.
    int probeFormat(AVIOContext *io, const std::string &url, const AVInputFormat **format);
    int openDecoder();
    void close();
    void readHeaders();
    void pollMeta();
    int convert(AVFrame *frame, std::vector<float> &out);
    void buildOptions(AVDictionary **dict, const std::string &url) const;
    static int interrupt(void *opaque);

    const std::atomic<bool> &abort_;
    NetOptions options_;
    Kind kind_ = Kind::Auto;
    std::string address_;  // what was asked for
    std::string resolved_; // what plays (after playlists)
    bool network_ = false;
    bool hls_ = false;
    // One open follows playlists within a budget and never the same
    // playlist twice, so playlists naming themselves or each other end.
    int playlistEntriesLeft_ = 0;
    std::set<std::string> playlistsSeen_;
    AVFormatContext *fmt_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    SwrContext *swr_ = nullptr;
    AVPacket *packet_ = nullptr;
    AVFrame *frame_ = nullptr;
    int streamIndex_ = -1;
    int swrInRate_ = 0;
    std::uint64_t swrInLayout_ = 0;
    int swrInFormat_ = -1;
    std::uint32_t outRate_ = 0;
    std::uint32_t channelType_ = 0;
    std::uint32_t origres_ = 0;
    std::string httpTags_;
    std::string meta_;
    bool metaChanged_ = false;
    bool draining_ = false;
    int lastReadError_ = 0;
};

} // namespace kes::engine
