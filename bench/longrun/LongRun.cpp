// Plays one station for a long time the way the window does: the spectrum
// drawn every 50 ms from the engine's FFT, the title read and decoded on each
// META change. Every 10 s it prints its resident memory, open files and
// threads, so a slow leak shows as a rising column.
//   bench_longrun ADDRESS SECONDS
#include "playback/SpectrumRenderer.h"
#include "playback/StreamText.h"
#include "playback/engine/Engine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_longrun ADDRESS SECONDS\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    Engine engine;
    if (!engine.init(DeviceNoSound)) {
        std::fprintf(stderr, "no device: error %d\n", Engine::lastError());
        return 1;
    }
    engine.setConfig(ConfigBuffer, 5000);
    engine.setConfig(ConfigNetTimeout, 6000);
    engine.setConfigText(ConfigNetProxy, std::nullopt);
    const Handle stream = engine.openUrl(argv[1], NetStreamFlags);
    if (!stream) {
        std::fprintf(stderr, "open failed: error %d\n", Engine::lastError());
        return 1;
    }
    std::atomic<int> titles{0};
    engine.setSync(stream, SyncMeta, 0, [&](Handle h, std::uint32_t) {
        if (const auto meta = engine.tags(h, TagMeta)) {
            const QString title = StreamText::decode(StreamText::streamTitle(QByteArray::fromStdString(*meta)));
            if (!title.isEmpty())
                ++titles;
        }
    });
    engine.play(stream);

    SpectrumRenderer spectrum;
    std::vector<float> fft(512);
    const auto start = std::chrono::steady_clock::now();
    auto nextReport = start;
    long frames = 0;
    std::printf("seconds rss_kb fds threads titles frames state\n");
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (now >= nextReport) {
            std::printf("%.0f %ld %ld %ld %d %ld %d\n", elapsed, statusField("VmRSS:"), openFiles(),
                        statusField("Threads:"), titles.load(), frames, engine.isActive(stream));
            std::fflush(stdout);
            nextReport += std::chrono::seconds(10);
        }
        if (elapsed >= seconds)
            break;
        if (engine.data(stream, fft.data(), DataFft1024) > 0) {
            spectrum.frame(fft, QSize(460, 40), Qt::black,
                           SpectrumRenderer::fromWindowsColor(SpectrumRenderer::DefaultColor));
            ++frames;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    engine.freeStream(stream);
    return engine.isActive(stream) == ActiveStopped ? 0 : 1;
}
