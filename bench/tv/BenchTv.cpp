// Plays one TV address in the TV player the way a TV window shows it and
// prints "video" when the first frame is drawn and "audio" when the first
// sound plays, each on a line of its own as it happens; then plays on until
// it is ended. run.sh times the lines and reads the process's CPU.
//
// As in the program, the stream is opened as soon as the address is known
// (here: the command line, before Qt starts) and the window is built while
// it opens; the start waits for the window's renderer.

#include "app/TvPlayerView.h"
#include "app/TvVideoWidget.h"
#include "app/TvWindow.h"
#include "tv/TvPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace kes;

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_tv ADDRESS\n");
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[1]);
    // Where the start's time goes, on standard error.
    const auto note = [&clock](const char *what) { std::fprintf(stderr, "%6lld ms %s\n", clock.elapsed(), what); };
    const auto say = [](const char *what) {
        std::printf("%s\n", what);
        std::fflush(stdout);
    };
    TvPlayer player;
    player.play(address);
    note("stream opening");
    QApplication app(argc, argv);
    note("application");
    QObject::connect(&player, &TvPlayer::audioStarted, [&] {
        note("first audio");
        say("audio");
    });
    QObject::connect(&player, &TvPlayer::videoStarted, [&] { note("video size known"); });
    QObject::connect(&player, &TvPlayer::stateChanged, [&](TvPlayer::State state) {
        if (state == TvPlayer::State::Buffering)
            note("loaded, buffering");
        if (state == TvPlayer::State::Failed)
            std::fprintf(stderr, "failed: %s\n", qPrintable(player.errorText()));
    });
    QWidget window;
    window.resize(TvWindow::normalSize());
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new TvPlayerView(player, TvVideoWidget::Drawing::Native);
    layout->addWidget(view);
    window.show();
    note("window shown");
    // The video widget comes with the view's first show.
    if (!view->video()) {
        std::fprintf(stderr, "no video on this desktop\n");
        return 1;
    }
    QObject::connect(view->video(), &TvVideoWidget::firstFrameDrawn, [&] {
        note("first frame");
        say("video");
    });
    QObject::connect(view->video(), &TvVideoWidget::frameSwapped, [&] {
        static bool once = false;
        if (!once && view->video()->framesDrawn() > 0) {
            once = true;
            note("first frame on screen");
        }
    });
    return app.exec();
}
