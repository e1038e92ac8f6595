#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace kes {

// Station playlists other players read and write: extended M3U (.m3u, .m3u8
// when it is not an HLS media list), PLS and XSPF.
//
// Reading decodes UTF-8 (with or without a byte-order mark) and falls back to
// GB18030 for files that are not valid UTF-8. Entries are resolved against the
// playlist's own address; lines that are not addresses are skipped, and a
// playlist read from the network may not point at local files.
class Playlist {
public:
    enum class Format {
        M3u,
        Pls,
        Xspf
    };

    struct Entry {
        QString title;   // never empty: the address's file or host name when the list gives none
        QString address; // absolute: a URL, or a local path
    };

    struct ReadResult {
        bool ok = false;
        QString error;
        QList<Entry> entries;
        int skipped = 0; // lines or entries that were not usable addresses
    };

    // Longest playlist read, and most entries taken from one.
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;
    static constexpr int MaxEntries = 20000;

    static ReadResult read(const QByteArray &data, const QUrl &self);
    static QByteArray write(Format format, const QList<Entry> &entries);

    // By the file name's extension (any case); nullopt-like false when unknown.
    static bool formatForPath(const QString &path, Format *format);
    static bool isPlaylistPath(const QString &path);
    // The text of a file: UTF-8 when it decodes cleanly, GB18030 otherwise.
    static QString decode(const QByteArray &data);
    // An HLS media list (#EXT-X- tags): media, not a list of stations.
    static bool isHlsMediaList(const QString &text);
};

} // namespace kes
