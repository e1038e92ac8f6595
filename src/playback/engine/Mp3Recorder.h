#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kes::engine {

// Encodes what a stream plays into an MP3 file with LAME's default settings.
// Samples arrive at playing pace from the output side; encoding runs on its
// own thread. The Info/Xing frame at the start is rewritten every few
// seconds and at the end, so even a file whose recording was cut off holds
// its right length. A write that fails (a full disk) ends the encoding: the
// rest is dropped and the failure told once.
class Mp3Recorder {
public:
    using FailureProc = std::function<void(int error)>; // ErrorWrite

    // Returns nullptr when the file cannot be created or the encoder refuses
    // the format. onFailure runs on the encoder's thread, or on the thread
    // that finishes the file when its last write fails.
    static std::unique_ptr<Mp3Recorder> create(const std::string &path, std::uint32_t sampleRate,
                                               FailureProc onFailure = {});
    ~Mp3Recorder(); // finishes the file

    void push(const float *frames, std::size_t count); // interleaved stereo
    void finish();
    bool hasFailed() const { return failed_; }

private:
    Mp3Recorder(std::FILE *file, void *lame, FailureProc onFailure);
    void run();
    void encode(const std::vector<float> &frames);
    bool write(const unsigned char *data, std::size_t size);
    void writeTagFrame();
    void fail();

    std::FILE *file_;
    void *lame_; // lame_global_flags*
    FailureProc onFailure_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::vector<float>> queue_;
    std::vector<unsigned char> mp3_;
    std::thread thread_;
    std::uint64_t framesSinceTag_ = 0;
    std::uint32_t sampleRate_ = 44100;
    bool finishing_ = false;
    bool finished_ = false;
    std::atomic<bool> failed_{false};
};

} // namespace kes::engine
