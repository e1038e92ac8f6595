// Playlists imported as user-defined stations (.m3u, .pls, .xspf, in UTF-8 or
// GB18030): any file read from the network gives entries with a title and an
// absolute network address, never a local file; nothing crashes.
#include "FuzzCheck.h"

#include "collections/Playlist.h"

#include <QUrl>

using kes::Playlist;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Playlist::ReadResult read = Playlist::read(bytes, QUrl(QStringLiteral("http://127.0.0.1:8000/lists/a.m3u")));
    for (const Playlist::Entry &entry : read.entries) {
        kes::fuzz::require(!entry.title.isEmpty(), "every entry has a title");
        kes::fuzz::require(entry.address.contains(QStringLiteral("://")), "entries are absolute addresses");
        kes::fuzz::require(!entry.address.startsWith(QStringLiteral("file:")), "a network list names no local file");
    }
    kes::fuzz::require(read.entries.size() <= Playlist::MaxEntries, "at most MaxEntries entries");
    return 0;
}
