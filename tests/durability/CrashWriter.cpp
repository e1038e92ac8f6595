// Rewrites the user data files generation after generation until it is
// killed, printing each generation once all its files are saved.
//   kes_crash_writer DATA_DIR FIRST_GENERATION
#include "Generations.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kes_crash_writer DATA_DIR FIRST_GENERATION\n");
        return 2;
    }
    const QString dataDir = QString::fromLocal8Bit(argv[1]);
    for (int gen = std::atoi(argv[2]);; ++gen) {
        QString error;
        if (!Generations::write(dataDir, gen, &error)) {
            std::fprintf(stderr, "generation %d: %s\n", gen, qPrintable(error));
            return 1;
        }
        std::printf("%d\n", gen);
        std::fflush(stdout);
    }
}
