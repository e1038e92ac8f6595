/*
 * Turns pushed stereo float chunks into an MP3 file through LAME. create opens the file, sets up a
 * two-channel encoder at the given rate and starts a worker thread in run. push copies each chunk
 * into a queue guarded by mutex_, and run drains that queue, encoding each chunk outside the lock.
 * encode and finish write the encoded bytes and refresh the Info frame at the start of the file.
 * finish stops the worker, flushes the encoder, writes the last tag and closes the file. A failed
 * write sets failed_ once, empties the queue and reports ErrorWrite.
 */
#include "playback/engine/Mp3Recorder.h"

#include "playback/engine/EngineConstants.h"

#include <lame/lame.h>

namespace kes::engine {

namespace {

// The Info frame is rewritten after every 5 seconds of encoded audio; at 44100 Hz that is every
// 220500 frames.
constexpr std::uint32_t kTagRefreshSeconds = 5;
// A chunk pushed while the queue holds this many chunks is dropped, not queued.
constexpr std::size_t kMaxQueuedChunks = 4096; // far more than real time ever queues

lame_global_flags *flagsOf(void *lame)
{
    return static_cast<lame_global_flags *>(lame);
}

} // namespace

std::unique_ptr<Mp3Recorder> Mp3Recorder::create(const std::string &path, std::uint32_t sampleRate,
                                                 FailureProc onFailure)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return nullptr;
    lame_global_flags *lame = lame_init();
    if (!lame) {
        std::fclose(file);
        return nullptr;
    }
    lame_set_in_samplerate(lame, int(sampleRate));
    lame_set_num_channels(lame, 2);
    // With no automatic ID3 tag in front, the file starts with the reserved Info frame, which
    // writeTagFrame overwrites at offset 0.
    lame_set_write_id3tag_automatic(lame, 0);
    // Reserves room for the Info/Xing frame at the start of the stream.
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        std::fclose(file);
        return nullptr;
    }
    std::unique_ptr<Mp3Recorder> recorder(new Mp3Recorder(file, lame, std::move(onFailure)));
    // Set before the thread starts, so encode reads the right rate without a lock.
    recorder->sampleRate_ = sampleRate;
    // The thread holds a raw pointer; the destructor calls finish, which joins it before the
    // object goes.
    recorder->thread_ = std::thread([r = recorder.get()] { r->run(); });
    return recorder;
}

Mp3Recorder::Mp3Recorder(std::FILE *file, void *lame, FailureProc onFailure)
    : file_(file)
    , lame_(lame)
    , onFailure_(std::move(onFailure))
{
}

Mp3Recorder::~Mp3Recorder()
{
    // A recorder dropped without an explicit finish still joins its thread and closes the file.
    finish();
}

void Mp3Recorder::push(const float *frames, std::size_t count)
{
    if (count == 0)
        return;
    {
        std::lock_guard lock(mutex_);
        // Once finishing, after a failure or with the queue full, the chunk is dropped silently.
        if (finishing_ || failed_ || queue_.size() >= kMaxQueuedChunks)
            return;
        // count frames are count * 2 floats, e.g. 1024 frames copy 2048 floats.
        queue_.emplace_back(frames, frames + count * 2);
    }
    ready_.notify_one();
}

void Mp3Recorder::finish()
{
    {
        std::lock_guard lock(mutex_);
        // Only the first call does the work; a later call, such as the destructor's after an
        // explicit finish, returns at once.
        if (finished_)
            return;
        finished_ = true;
        // finishing_ makes push drop new chunks and lets run return once the queue is empty.
        finishing_ = true;
    }
    ready_.notify_one();
    // The worker is joined before the flush so no encode call uses lame_ at the same time.
    if (thread_.joinable())
        thread_.join();
    if (!failed_) {
        // 7200 bytes is the buffer size LAME asks for when flushing.
        mp3_.resize(7200);
        const int tail = lame_encode_flush(flagsOf(lame_), mp3_.data(), int(mp3_.size()));
        if (tail > 0)
            write(mp3_.data(), std::size_t(tail));
        // The final tag carries the total frame count.
        writeTagFrame();
    }
    // Buffered bytes reach the disk here: a full disk may only show now.
    if (std::fclose(file_) != 0 && !failed_)
        fail();
    // The encoder is freed last, after its flush and tag frame have been taken.
    lame_close(flagsOf(lame_));
}

bool Mp3Recorder::write(const unsigned char *data, std::size_t size)
{
    if (failed_)
        return false;
    if (std::fwrite(data, 1, size, file_) == size)
        return true;
    // A short write counts as a failure.
    fail();
    return false;
}

void Mp3Recorder::fail()
{
    // exchange lets only the first failure report, even when the encoder thread and the finishing
    // thread fail together.
    if (failed_.exchange(true))
        return;
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }
    // onFailure_ runs on whichever thread hit the failure.
    if (onFailure_)
        onFailure_(ErrorWrite);
}

void Mp3Recorder::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ready_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
        // The queue is drained before returning, so chunks pushed before finish are still taken.
        if (queue_.empty() && finishing_)
            return;
        std::vector<float> chunk = std::move(queue_.front());
        queue_.pop_front();
        // Unlocked while encoding, so push never waits behind LAME or file I/O.
        lock.unlock();
        // After a failure, the remaining chunks are still taken off the queue but discarded.
        if (!failed_)
            encode(chunk);
        lock.lock();
    }
}

void Mp3Recorder::encode(const std::vector<float> &frames)
{
    const int count = int(frames.size() / 2);
    // 1.25 times the sample count plus 7200 is LAME's worst-case size; 1024 frames give 1280 +
    // 7200 = 8480 bytes.
    mp3_.resize(std::size_t(count) * 5 / 4 + 7200);
    const int bytes = lame_encode_buffer_interleaved_ieee_float(flagsOf(lame_), frames.data(), count, mp3_.data(),
                                                                int(mp3_.size()));
    // A failed write returns before the tag counter moves; a negative LAME result writes nothing
    // but its frames still count.
    if (bytes > 0 && !write(mp3_.data(), std::size_t(bytes)))
        return;
    framesSinceTag_ += std::uint64_t(count);
    // At 48000 Hz the tag is rewritten after 240000 frames; the counter is reset, not reduced, so
    // frames past the threshold are not carried over.
    if (framesSinceTag_ >= std::uint64_t(sampleRate_) * kTagRefreshSeconds) {
        framesSinceTag_ = 0;
        writeTagFrame();
    }
}

// The Info frame holds the frame count and size: with it in place a player
// shows the right duration of what is already in the file.
void Mp3Recorder::writeTagFrame()
{
    unsigned char tag[2880];
    const std::size_t size = lame_get_lametag_frame(flagsOf(lame_), tag, sizeof tag);
    // Zero means LAME has no tag frame; a size above the buffer is what LAME reports when the
    // buffer is too small, so nothing is written.
    if (size == 0 || size > sizeof tag)
        return;
    if (failed_)
        return;
    // Flushing first makes a pending write error show here, before the seek, and lets ftell report
    // the real end.
    if (std::fflush(file_) != 0) {
        fail();
        return;
    }
    const long end = std::ftell(file_);
    // Until the file is at least as long as the tag, the reserved frame is not fully written, so
    // it is left alone.
    if (end < long(size))
        return;
    // The reserved frame is overwritten in place, then the position returns to the end so later
    // data is appended.
    std::fseek(file_, 0, SEEK_SET);
    const bool written = std::fwrite(tag, 1, size, file_) == size;
    std::fseek(file_, end, SEEK_SET);
    // The flush pushes the rewritten start out to the file at once.
    if (!written || std::fflush(file_) != 0)
        fail();
}

} // namespace kes::engine
