#pragma once

#include "playback/PlayerStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace kes {

// The decisions of a play request that do not need the engine: how an
// address is opened, when buffering is done, what the header tags report,
// and the names of stream formats.
class PlayerRules {
public:
    enum class OpenKind {
        Hls,  // ".m3u8" anywhere in the address: the HLS opener, no format probe
        Aac,  // the probe found AAC
        Url,  // the general URL opener
        File, // a local media file
    };

    // Whether the address skips the format probe (an HLS address).
    static bool isHls(const QString &address);
    // The opener for a non-HLS address, given the probe's format name.
    // Addresses with a media extension (.mp3 .m4a .ogg .flac .wav) are local
    // files unless they begin with "http"; all others are URLs (rtmp, mms, …).
    static OpenKind openKind(const QString &address, const QString &probedFormat);

    // The format name of an engine channel type (the probe's answer); empty
    // for types without a name.
    static QString formatName(std::uint32_t channelType);

    // One poll of the buffering loop from the end, buffer and connected file
    // positions: the fill to report (none when the length is unknown), and
    // whether buffering is over.
    struct BufferPoll {
        std::optional<qint64> fill;
        bool done;
    };
    static BufferPoll pollBuffer(qint64 end, qint64 buffer, qint64 connected);

    // The status messages of the header tags: station name and bit rate, in order.
    static QList<PlayerStatus> headerStatuses(const QList<QByteArray> &headers);
    // Splits a NUL-separated tag block ended by an empty text.
    static QList<QByteArray> splitTags(const QByteArray &block);

    // The stream buffer in milliseconds for the buffer setting's index 0..6.
    static int bufferMs(int choice);
};

} // namespace kes
