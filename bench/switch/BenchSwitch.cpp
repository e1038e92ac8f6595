// The player as the program uses it, driven from standard input for the
// station switch benchmark: each line "play URL" is a play request (as the
// play command makes it, with the settings' defaults: the default output
// device, a 500 ms buffer); "quit" or the end of input ends the program.
// Prints "ready" once the output device is set up, and every open failure.
#include "playback/Player.h"
#include "playback/engine/Engine.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

using namespace kes;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Engine engine;
    Player player(engine);
    if (!player.setUpAudio()) {
        std::fprintf(stderr, "bench_switch: no output device\n");
        return 1;
    }
    QObject::connect(&player, &Player::status, [](const PlayerStatus &status) {
        if (status.code == PlayerStatus::OpenFailed)
            std::fprintf(stderr, "bench_switch: open failed (%lld)\n", static_cast<long long>(status.value));
    });
    // Lines are read on a thread of their own and handed to the player on
    // the main thread, where the program's commands call it.
    std::thread reader([&player] {
        std::string line;
        while (std::getline(std::cin, line) && line != "quit") {
            if (line.rfind("play ", 0) != 0)
                continue;
            const QString url = QString::fromStdString(line.substr(5));
            QMetaObject::invokeMethod(
                &player,
                [&player, url] {
                    Player::Request request;
                    request.stationName = url;
                    request.address = url;
                    player.play(request);
                },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    const int result = app.exec();
    reader.join();
    return result;
}
