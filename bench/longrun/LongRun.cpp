// Plays one station for a long time the way the window does: the spectrum
// drawn every 50 ms from the engine's FFT, the title read and decoded on each
// META change. Every 10 s it prints its resident memory, open files and
// threads, so a slow leak shows as a rising column.
//   bench_longrun [--switch S] [--check] ADDRESS[,ADDRESS...] SECONDS
// --switch S: every S seconds the stream is freed and the next address of
//             the list opened, as a station change does.
// --check:    ends with status 3 when, after the first minute, resident
//             memory grew by more than 5 MB or open files or threads grew.
#include "playback/SpectrumRenderer.h"
#include "playback/StreamText.h"
#include "playback/engine/Engine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <vector>

using namespace kes;
using namespace kes::engine;

namespace {

// A field of /proc/self/status in kB or as a count.
long statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long openFiles()
{
    return long(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace

namespace {

struct Options {
    QStringList addresses;
    double seconds = 0;
    double switchSeconds = 0; // 0: no switching
    bool check = false;
};

bool parse(const QStringList &arguments, Options *options)
{
    QStringList rest;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--switch") && i + 1 < arguments.size())
            options->switchSeconds = arguments[++i].toDouble();
        else if (arguments[i] == QLatin1String("--check"))
            options->check = true;
        else
            rest << arguments[i];
    }
    if (rest.size() != 2)
        return false;
    options->addresses = rest[0].split(QLatin1Char(','), Qt::SkipEmptyParts);
    options->seconds = rest[1].toDouble();
    return !options->addresses.isEmpty() && options->seconds > 0;
}

// One reading of the figures.
struct Reading {
    long rss = 0;
    long fds = 0;
    long threads = 0;
};

Reading read()
{
    return {statusField("VmRSS:"), openFiles(), statusField("Threads:")};
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does (src/app/main.cpp): stream threads share two
    // malloc arenas instead of keeping freed memory in one each.
    mallopt(M_ARENA_MAX, 2);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options options;
    if (!parse(app.arguments(), &options)) {
        std::fprintf(stderr, "usage: bench_longrun [--switch S] [--check] ADDRESS[,ADDRESS...] SECONDS\n");
        return 2;
    }
    Engine engine;
    if (!engine.init(DeviceNoSound)) {
        std::fprintf(stderr, "no device: error %d\n", Engine::lastError());
        return 1;
    }
    engine.setConfig(ConfigBuffer, 5000);
    engine.setConfig(ConfigNetTimeout, 6000);
    engine.setConfigText(ConfigNetProxy, std::nullopt);
    std::atomic<int> titles{0};
    int opened = 0;
    const auto open = [&]() -> Handle {
        const QByteArray address = options.addresses[opened++ % options.addresses.size()].toUtf8();
        const Handle stream = engine.openUrl(address.constData(), NetStreamFlags);
        if (!stream) {
            std::fprintf(stderr, "open failed: %s: error %d\n", address.constData(), Engine::lastError());
            return stream;
        }
        engine.setSync(stream, SyncMeta, 0, [&](Handle h, std::uint32_t) {
            if (const auto meta = engine.tags(h, TagMeta)) {
                const QString title = StreamText::decode(StreamText::streamTitle(QByteArray::fromStdString(*meta)));
                if (!title.isEmpty())
                    ++titles;
            }
        });
        engine.play(stream);
        return stream;
    };
    Handle stream = open();
    if (!stream)
        return 1;

    SpectrumRenderer spectrum;
    std::vector<float> fft(512);
    const auto start = std::chrono::steady_clock::now();
    auto nextReport = start;
    auto nextSwitch = start + std::chrono::duration<double>(options.switchSeconds);
    long frames = 0;
    int switches = 0;
    int failedOpens = 0;
    Reading settled;
    bool grew = false;
    std::printf("seconds rss_kb fds threads titles frames state switches\n");
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (now >= nextReport) {
            const Reading reading = read();
            std::printf("%.0f %ld %ld %ld %d %ld %d %d\n", elapsed, reading.rss, reading.fds, reading.threads,
                        titles.load(), frames, engine.isActive(stream), switches);
            std::fflush(stdout);
            if (elapsed >= 60 && settled.rss == 0)
                settled = reading;
            else if (settled.rss > 0)
                grew = grew || reading.rss - settled.rss > 5 * 1024 || reading.fds > settled.fds
                       || reading.threads > settled.threads;
            nextReport += std::chrono::seconds(10);
        }
        if (elapsed >= options.seconds)
            break;
        if (options.switchSeconds > 0 && now >= nextSwitch) {
            if (stream)
                engine.freeStream(stream);
            // A station that cannot be opened is counted (standard error says
            // why); the next switch tries the next one.
            stream = open();
            failedOpens += stream ? 0 : 1;
            ++switches;
            nextSwitch += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(options.switchSeconds));
        }
        if (stream && engine.data(stream, fft.data(), DataFft1024) > 0) {
            spectrum.frame(fft, QSize(460, 40), Qt::black,
                           SpectrumRenderer::fromWindowsColor(SpectrumRenderer::DefaultColor));
            ++frames;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool playing = stream && engine.isActive(stream) != ActiveStopped;
    if (stream)
        engine.freeStream(stream);
    if (failedOpens > 0)
        std::fprintf(stderr, "%d of %d station changes could not open the station\n", failedOpens, switches);
    if (!playing) {
        std::fprintf(stderr, "the stream stopped\n");
        return 1;
    }
    if (options.check && grew) {
        std::fprintf(stderr, "memory, open files or threads grew after the first minute\n");
        return 3;
    }
    return 0;
}
