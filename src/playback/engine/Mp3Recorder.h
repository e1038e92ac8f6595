#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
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
// its right length.
class Mp3Recorder {
public:
    // Returns nullptr when the file cannot be created or the encoder refuses the format.
    static std::unique_ptr<Mp3Recorder> create(const std::string &path, std::uint32_t sampleRate);
    ~Mp3Recorder();  // finishes the file

    void push(const float *frames, std::size_t count);  // interleaved stereo
    void finish();

private:
    Mp3Recorder(std::FILE *file, void *lame);
    void run();
    void encode(const std::vector<float> &frames);
    void writeTagFrame();

    std::FILE *file_;
    void *lame_;  // lame_global_flags*
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::vector<float>> queue_;
    std::vector<unsigned char> mp3_;
    std::thread thread_;
    std::uint64_t framesSinceTag_ = 0;
    std::uint32_t sampleRate_ = 44100;
    bool finishing_ = false;
    bool finished_ = false;
};

} // namespace kes::engine
