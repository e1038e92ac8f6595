// kesplay — plays a station or file on the Kestrune audio engine and prints one
// line per event, for diagnosing stations and for measurements.
#include "playback/engine/Engine.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace kes::engine;
using Clock = std::chrono::steady_clock;

// Set by the SIGINT and SIGTERM handlers and polled by buffer() and the main loop, so an interrupt
// ends waiting and the stream is still freed.
std::atomic<bool> g_interrupted{false};
// say() runs from the main loop and from sync callbacks handed to the engine; the lock keeps each
// printed line whole if these overlap.
std::mutex g_printMutex;
// Initialised during static initialisation, so the timestamps from say() count from program start
// rather than from main.
const Clock::time_point g_launched = Clock::now();

// proxyGiven separates "no --proxy" (the engine setting is left alone) from --proxy; then proxy
// holds an empty string for system, nullopt for none, or the host:port text.
struct Options {
    int device = DeviceDefault;
    int bufferMs = 500;
    std::optional<float> freq;
    std::optional<float> volume;
    std::string record;
    double seconds = 0; // 0: until the end
    bool proxyGiven = false;
    std::optional<std::string> proxy; // nullopt: none
    std::string address;
};

// Prefixes the seconds since launch, e.g. 1.5 s prints "  1.500 state playing"; the flush makes
// lines appear at once when output is piped.
void say(const std::string &line)
{
    std::lock_guard lock(g_printMutex);
    const double seconds = std::chrono::duration<double>(Clock::now() - g_launched).count();
    std::printf("%7.3f %s\n", seconds, line.c_str());
    std::fflush(stdout);
}

void usage()
{
    std::fprintf(stderr, "usage: kesplay [--device N] [--buffer MS] [--freq HZ] [--volume V] [--record FILE.mp3]\n"
                         "               [--seconds S] [--proxy P] ADDRESS\n"
                         "  --device N   0 no sound, 1.. the sound server's outputs, -1 the default (default)\n"
                         "  --proxy P    none, system, or host:port (default: system)\n");
}

// Returns nullopt for an unknown flag, a flag with no value after it, a second positional argument
// or no address, which makes main print usage. Number values use atoi/atof, so "--device x"
// becomes 0.
std::optional<Options> parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the value only when one exists; with no value the flag falls through the chain
        // to the final else, because it starts with '-'.
        auto next = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *value = nullptr;
        if (arg == "--device" && (value = next()))
            options.device = std::atoi(value);
        else if (arg == "--buffer" && (value = next()))
            options.bufferMs = std::atoi(value);
        else if (arg == "--freq" && (value = next()))
            options.freq = float(std::atof(value));
        else if (arg == "--volume" && (value = next()))
            options.volume = float(std::atof(value));
        else if (arg == "--record" && (value = next()))
            options.record = value;
        else if (arg == "--seconds" && (value = next()))
            options.seconds = std::atof(value);
        else if (arg == "--proxy" && (value = next())) {
            const std::string p = value;
            options.proxyGiven = true;
            if (p == "system")
                options.proxy = std::string();
            else if (p != "none")
                options.proxy = p;
        } else if (!arg.empty() && arg[0] != '-' && options.address.empty())
            options.address = arg;
        else
            return std::nullopt;
    }
    if (options.address.empty())
        return std::nullopt;
    return options;
}

// Any value other than the three listed, ActiveStopped included, prints as "stopped".
const char *stateName(int state)
{
    switch (state) {
    case ActivePlaying: return "playing";
    case ActiveStalled: return "stalled";
    case ActivePaused: return "paused";
    default: return "stopped";
    }
}

// Prefers ICY tags and falls back to HTTP tags. The text holds NUL-separated entries, each printed
// as its own "header" line.
void printHeaders(kes::Engine &engine, Handle stream)
{
    auto tags = engine.tags(stream, TagIcy);
    if (!tags)
        tags = engine.tags(stream, TagHttp);
    if (!tags)
        return;
    for (std::size_t at = 0; at < tags->size();) {
        // For "a\0b\0\0" this yields "a", then "b", then an empty entry that stops the loop.
        const std::size_t end = tags->find('\0', at);
        const std::string text = tags->substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (text.empty())
            break;
        say("header " + text);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

// Waits for the read-ahead buffer as the player does: above 75 % or until the
// download has finished; local files pass at once.
bool buffer(kes::Engine &engine, Handle stream, const Clock::time_point deadline)
{
    // Starts at -1 so the first percentage is always printed.
    int lastFill = -1;
    for (;;) {
        const std::int64_t end = engine.filePosition(stream, FilePosEnd);
        // An end position whose low 32 bits are all set means there is no fill level to wait for,
        // so this returns at once.
        if ((end & 0xFFFFFFFF) == 0xFFFFFFFF)
            return true;
        // Integer percent, e.g. 300000 buffered of 400000 gives 75, which is not above 75, so the
        // wait goes on; an end of zero or less counts as 0.
        const std::int64_t fill = end > 0 ? engine.filePosition(stream, FilePosBuffer) * 100 / end : 0;
        if (fill != lastFill) {
            say("buffer " + std::to_string(fill) + "%");
            lastFill = int(fill);
        }
        // A connected value of 0 means the download no longer runs and the buffer can't grow, so
        // waiting stops there.
        if (fill > 75 || engine.filePosition(stream, FilePosConnected) == 0)
            return true;
        // The same deadline as playback applies, so --seconds also limits how long buffering may
        // take.
        if (g_interrupted || Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        usage();
        return 2;
    }
    std::signal(SIGINT, [](int) { g_interrupted = true; });
    std::signal(SIGTERM, [](int) { g_interrupted = true; });
    const auto started = Clock::now();
    // Measured from before connecting, so connection and buffering time count toward --seconds;
    // e.g. 2.5 gives 2500 ms, and 0 never expires.
    const auto deadline = options->seconds > 0
                              ? started + std::chrono::milliseconds(std::int64_t(options->seconds * 1000))
                              : Clock::time_point::max();

    kes::Engine engine;
    engine.setApplication("kesplay", "kestrune");
    // A failed init is reported but not fatal; ErrorAlready is treated as success and not
    // reported.
    if (!engine.init(options->device) && kes::Engine::lastError() != ErrorAlready)
        say("error " + std::to_string(kes::Engine::lastError()) + " initialising device "
            + std::to_string(options->device));
    // These settings are made before the stream is opened, so it is created with them.
    engine.setConfig(ConfigBuffer, options->bufferMs);
    engine.setConfig(ConfigNetPlaylist, 1);
    engine.setConfig(ConfigNetPrebuf, 0);
    engine.setConfig(ConfigNetTimeout, 6000);
    if (options->proxyGiven)
        engine.setConfigText(ConfigNetProxy, options->proxy);

    say("connecting " + options->address);
    const bool isFile = options->address.find("://") == std::string::npos;
    const Handle stream
        = isFile ? engine.openFile(options->address, 0) : engine.openUrl(options->address, NetStreamFlags);
    if (!stream) {
        say("error " + std::to_string(kes::Engine::lastError()));
        return 1;
    }
    if (const auto info = engine.channelInfo(stream)) {
        char line[128];
        std::snprintf(line, sizeof line, "format ctype 0x%X %u Hz", info->ctype, info->freq);
        say(line);
    }
    // On failure the stream is freed; an interrupt exits with 0, a timeout with 1.
    if (!buffer(engine, stream, deadline)) {
        engine.freeStream(stream);
        return g_interrupted ? 0 : 1;
    }
    printHeaders(engine, stream);
    // Captures engine by reference; the engine outlives every callback because the stream is freed
    // before main returns.
    auto printMeta = [&engine](Handle h, std::uint32_t) {
        if (auto meta = engine.tags(h, TagMeta))
            say("meta " + *meta);
    };
    // Called once directly so that metadata already present is printed before playback starts.
    printMeta(stream, 0);
    engine.setSync(stream, SyncMeta, 0, printMeta);
    engine.setSync(stream, SyncEnd, 0, [](Handle, std::uint32_t) { say("end"); });

    if (options->volume)
        engine.setAttribute(stream, AttribVol, *options->volume);
    if (options->freq)
        engine.slideAttribute(stream, AttribFreq, *options->freq, 0);
    engine.play(stream);
    // Recording starts after play and is stopped after the loop, as long as encoding is still
    // active then.
    if (!options->record.empty()) {
        if (engine.startMp3(stream, options->record))
            say("recording " + options->record);
        else
            say("record error " + std::to_string(kes::Engine::lastError()));
    }

    // Polls every 50 ms and prints a line only when the state changes.
    int lastState = -1;
    bool played = false;
    while (!g_interrupted && Clock::now() < deadline) {
        const int state = engine.isActive(stream);
        if (state != lastState) {
            say(std::string("state ") + stateName(state));
            lastState = state;
        }
        played = played || state == ActivePlaying;
        if (state == ActiveStopped && kes::Engine::lastError() == ErrorHandle)
            break; // auto-freed at the end
        // Stops only after playback has been seen, so a stopped state before the first playing one
        // does not end the loop.
        if (state == ActiveStopped && lastState != -1 && played)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!options->record.empty() && engine.isEncoding(stream)) {
        engine.stopEncoder(stream);
        say("recorded " + options->record);
    }
    // A negative result is taken as no valid position, and nothing is printed.
    const double seconds = engine.bytesToSeconds(stream, engine.position(stream));
    if (seconds >= 0) {
        char line[64];
        std::snprintf(line, sizeof line, "position %.2f s", seconds);
        say(line);
    }
    engine.freeStream(stream);
    return 0;
}
