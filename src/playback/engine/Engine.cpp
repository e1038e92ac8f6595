/*
 * Engine is a thin facade over EngineCore. The constructor quiets FFmpeg logging and initialises
 * its networking before creating the core. Per-stream calls look up the handle with core_->find()
 * and return the failure value when it is unknown. Other failures record a code with
 * EngineCore::setError, usually through fail(). Open calls either take a snapshot of the settings
 * at call time or use the caller's OpenParams.
 */
#include "playback/engine/Engine.h"

#include "playback/engine/EngineCore.h"
#include "playback/engine/Spectrum.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace kes {

using namespace engine;

namespace {

constexpr std::uint32_t kVersion = 0x02040000; // the interface generation the program expects

MediaSource::Kind kindOf(Engine::UrlKind kind)
{
    switch (kind) {
    case Engine::UrlKind::Aac: return MediaSource::Kind::Aac;
    case Engine::UrlKind::Hls: return MediaSource::Kind::Hls;
    // Auto, and any value not listed above, becomes MediaSource's Auto.
    default: return MediaSource::Kind::Auto;
    }
}

// Always returns false, so `ok || fail(code)` yields true on success and otherwise records code
// and yields false.
bool fail(int code)
{
    EngineCore::setError(code);
    return false;
}

} // namespace

Engine::Engine()
{
    av_log_set_level(AV_LOG_QUIET); // failures reach the caller as error codes
    // Networking must be initialised before any URL is opened through the core.
    avformat_network_init();
    core_ = std::make_unique<EngineCore>();
}

Engine::~Engine() = default;

std::uint32_t Engine::version()
{
    return kVersion;
}
int Engine::lastError()
{
    return EngineCore::error();
}

// The frequency argument is ignored; only the device number is passed on.
bool Engine::init(int device, std::uint32_t)
{
    return core_->init(device);
}
bool Engine::freeDevice()
{
    return core_->freeDevice();
}
std::optional<Engine::DeviceInfo> Engine::deviceInfo(int device) const
{
    return core_->deviceInfo(device);
}
int Engine::currentDevice() const
{
    return core_->currentDevice();
}

bool Engine::setConfig(Config option, int value)
{
    return core_->setConfig(option, value);
}
int Engine::config(Config option) const
{
    return core_->config(option);
}
bool Engine::setConfigText(Config option, std::optional<std::string> value)
{
    return core_->setConfigText(option, std::move(value));
}
void Engine::setApplication(const std::string &name, const std::string &iconName)
{
    core_->setApplication(name, iconName);
}

Engine::OpenParams Engine::openParams() const
{
    return core_->openParams();
}

Handle Engine::openUrl(const std::string &url, std::uint32_t flags, UrlKind kind)
{
    // Uses a copy of the current settings taken now, so later setConfig calls cannot change this
    // open.
    return core_->open(url, false, flags, kindOf(kind), core_->openParams());
}

Handle Engine::openUrl(const std::string &url, std::uint32_t flags, UrlKind kind, const OpenParams &params)
{
    return core_->open(url, false, flags, kindOf(kind), params);
}

Handle Engine::openFile(const std::string &path, std::uint32_t flags)
{
    // Files are always opened with automatic format detection.
    return core_->open(path, true, flags, MediaSource::Kind::Auto, core_->openParams());
}

Handle Engine::openFile(const std::string &path, std::uint32_t flags, const OpenParams &params)
{
    return core_->open(path, true, flags, MediaSource::Kind::Auto, params);
}

void Engine::cancelOpens()
{
    core_->cancelOpens();
}
std::size_t Engine::streamCount() const
{
    return core_->streamCount();
}

bool Engine::play(Handle stream)
{
    auto s = core_->find(stream);
    if (!s)
        return false;
    // A stream that refuses to play is reported as ErrorEnded.
    return s->play() || fail(ErrorEnded);
}

bool Engine::pause(Handle stream)
{
    auto s = core_->find(stream);
    if (!s)
        return false;
    // A stopped stream cannot be paused; playing, stalled or paused streams are paused.
    if (s->activeState() == ActiveStopped)
        return fail(ErrorNoPlay);
    s->pause();
    return true;
}

bool Engine::stop(Handle stream)
{
    return core_->stop(stream);
}
bool Engine::freeStream(Handle stream)
{
    return core_->freeStream(stream);
}

int Engine::isActive(Handle stream) const
{
    auto s = core_->find(stream);
    return s ? s->activeState() : ActiveStopped;
}

std::int64_t Engine::filePosition(Handle stream, FilePos mode) const
{
    auto s = core_->find(stream);
    if (!s)
        return -1;
    const std::int64_t value = s->filePosition(mode);
    // A negative value means that position is not available for this stream. The code is recorded,
    // but the value is still returned.
    if (value < 0)
        EngineCore::setError(ErrorNotFile);
    return value;
}

std::optional<std::string> Engine::tags(Handle stream, TagType type) const
{
    auto s = core_->find(stream);
    if (!s)
        return std::nullopt;
    auto value = s->tags(type);
    if (!value)
        EngineCore::setError(ErrorNotAvailable);
    return value;
}

std::uint32_t Engine::setSync(Handle stream, std::uint32_t type, std::uint64_t, SyncProc proc)
{
    auto s = core_->find(stream);
    if (!s || !proc)
        return s ? fail(ErrorIllegalParam) : 0;
    return s->addSync(type, std::move(proc));
}

bool Engine::removeSync(Handle stream, std::uint32_t sync)
{
    auto s = core_->find(stream);
    // An unknown handle gives false; a known handle with an unknown sync id records ErrorHandle.
    return s && (s->removeSync(sync) || fail(ErrorHandle));
}

bool Engine::setAttribute(Handle stream, Attribute attrib, float value)
{
    // Setting an attribute is a slide lasting zero milliseconds, so it takes effect at once.
    return core_->slide(stream, attrib, value, 0);
}

std::optional<float> Engine::attribute(Handle stream, Attribute attrib) const
{
    auto s = core_->find(stream);
    if (!s)
        return std::nullopt;
    if (attrib == AttribVol)
        return s->volume();
    if (attrib == AttribFreq)
        return s->frequency();
    // Only volume and frequency can be read back.
    EngineCore::setError(ErrorIllegalType);
    return std::nullopt;
}

bool Engine::slideAttribute(Handle stream, Attribute attrib, float value, std::uint32_t timeMs)
{
    return core_->slide(stream, attrib, value, timeMs);
}

std::int64_t Engine::setFlags(Handle stream, std::uint32_t flags, std::uint32_t mask)
{
    auto s = core_->find(stream);
    return s ? std::int64_t(s->setFlags(flags, mask)) : -1;
}

std::optional<Engine::ChannelInfo> Engine::channelInfo(Handle stream) const
{
    auto s = core_->find(stream);
    if (!s)
        return std::nullopt;
    ChannelInfo info;
    info.freq = s->sampleRate();
    // The channel count is always reported as 2.
    info.chans = 2;
    info.flags = s->flags();
    info.ctype = s->channelType();
    info.origres = s->originalResolution();
    info.filename = s->address();
    return info;
}

std::int64_t Engine::position(Handle stream, PosMode mode) const
{
    auto s = core_->find(stream);
    if (!s)
        return -1;
    // Only byte positions are supported.
    if (mode != PosByte) {
        EngineCore::setError(ErrorNotAvailable);
        return -1;
    }
    return s->playedBytes();
}

double Engine::bytesToSeconds(Handle stream, std::int64_t bytes) const
{
    auto s = core_->find(stream);
    // A zero sample rate would divide by zero, so it returns -1 instead.
    if (!s || s->sampleRate() == 0)
        return -1;
    return double(bytes) / double(std::uint64_t(s->sampleRate()) * Stream::kBytesPerFrame);
}

std::int64_t Engine::secondsToBytes(Handle stream, double seconds) const
{
    auto s = core_->find(stream);
    if (!s)
        return -1;
    // Truncates to whole frames before scaling to bytes, so the result stays frame-aligned. For
    // example, 0.5 s at 44100 Hz gives 22050 frames.
    return std::int64_t(seconds * s->sampleRate()) * Stream::kBytesPerFrame;
}

std::int64_t Engine::data(Handle stream, float *out, std::uint32_t what) const
{
    // Only the 1024-sample FFT request is served.
    if (what != DataFft1024) {
        EngineCore::setError(ErrorIllegalType);
        return -1;
    }
    if (!core_->fft(stream, out))
        return -1;
    // The result is the byte count of the kBins floats written to out.
    return std::int64_t(Spectrum::kBins * sizeof(float));
}

bool Engine::startMp3(Handle stream, const std::string &path, std::uint32_t, EncoderFailed onFailure)
{
    auto s = core_->find(stream);
    if (!s)
        return false;
    const int result = s->startRecording(path, std::move(onFailure));
    // Any result other than ErrorOk, such as ErrorCreate, becomes the last error.
    return result == ErrorOk || fail(result);
}

bool Engine::stopEncoder(Handle stream)
{
    auto s = core_->find(stream);
    if (!s)
        return false;
    // If stopRecording fails, ErrorHandle is recorded.
    return s->stopRecording() || fail(ErrorHandle);
}

bool Engine::isEncoding(Handle stream) const
{
    auto s = core_->find(stream);
    // An unknown handle reads as not encoding, and no error is set here.
    return s && s->isRecording();
}

} // namespace kes
