/*
 * Makes the decisions of a play request that need no engine state, as pure static functions.
 * openKind picks the opener from the HLS marker, the probed format name and the address's
 * extension and scheme. pollBuffer turns the engine's file positions into a fill percentage and a
 * stop decision. splitTags cuts a NUL-separated tag block into texts, and headerStatuses turns
 * those into station-name and bit-rate reports. bufferMs maps the buffer setting's index to
 * milliseconds.
 */
#include "playback/PlayerRules.h"

#include "playback/StreamText.h"

#include <QStringList>

namespace kes {

bool PlayerRules::isHls(const QString &address)
{
    // The match is a case-insensitive substring, so ".M3U8" or ".m3u8" inside a query string also
    // counts as HLS.
    return address.contains(QLatin1String(".m3u8"), Qt::CaseInsensitive);
}

PlayerRules::OpenKind PlayerRules::openKind(const QString &address, const QString &probedFormat)
{
    // HLS is tested first, so an HLS address never depends on the probed format.
    if (isHls(address))
        return OpenKind::Hls;
    // The comparison is exact and case-sensitive, against the name formatName returns.
    if (probedFormat == QLatin1String("AAC"))
        return OpenKind::Aac;
    static const QStringList mediaExtensions = {QStringLiteral(".mp3"), QStringLiteral(".m4a"), QStringLiteral(".ogg"),
                                                QStringLiteral(".flac"), QStringLiteral(".wav")};
    bool hasMediaExtension = false;
    for (const QString &extension : mediaExtensions)
        hasMediaExtension = hasMediaExtension || address.contains(extension, Qt::CaseInsensitive);
    if (!hasMediaExtension || address.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return OpenKind::Url;
    return OpenKind::File;
}

QString PlayerRules::formatName(std::uint32_t channelType)
{
    switch (channelType) {
    case 0x10002: return QStringLiteral("Ogg");
    case 0x10003: return QStringLiteral("MP1");
    case 0x10004: return QStringLiteral("MP2");
    case 0x10005: return QStringLiteral("MP3");
    case 0x10006: return QStringLiteral("AIFF");
    case 0x10B00: return QStringLiteral("AAC");
    case 0x40000: return QStringLiteral("Wave");
    case 0x50001: return QStringLiteral("PCM WAVE");
    case 0x50003: return QStringLiteral("Floating-point WAVE");
    default: return {};
    }
}

PlayerRules::BufferPoll PlayerRules::pollBuffer(qint64 end, qint64 buffer, qint64 connected)
{
    // An unknown length (a file stream, or a failed call) ends the loop at once.
    if (quint32(end) == 0xFFFFFFFFu)
        return {std::nullopt, true};
    // A zero length (nothing known yet) is an empty buffer, not a division by zero.
    const qint64 fill = end == 0 ? 0 : buffer * 100 / end;
    // With end 1000, a buffer of 800 gives a fill of 80 and ends the loop; a buffer of 750 gives
    // 75, which is not above 75, so polling goes on. A connected value of 0 also ends the loop,
    // while the fill is still reported.
    return {fill, fill > 75 || connected == 0};
}

QList<QByteArray> PlayerRules::splitTags(const QByteArray &block)
{
    QList<QByteArray> texts;
    qsizetype start = 0;
    while (start < block.size()) {
        // Example: "a\0b\0\0" gives ["a", "b"]. A block with no final NUL ends at its last byte,
        // and a block that starts with NUL gives an empty list.
        const qsizetype nul = block.indexOf('\0', start);
        const qsizetype end = nul < 0 ? block.size() : nul;
        if (end == start)
            break; // the empty text that ends the list
        texts.append(block.mid(start, end - start));
        start = end + 1;
    }
    return texts;
}

QList<PlayerStatus> PlayerRules::headerStatuses(const QList<QByteArray> &headers)
{
    QList<PlayerStatus> statuses;
    // Headers of any other kind are skipped, and the reports keep the headers' order.
    for (const QByteArray &text : headers) {
        const StreamText::Header header = StreamText::parseHeader(text);
        if (header.kind == StreamText::Header::Kind::Name)
            statuses.append({PlayerStatus::StationName, 0, header.value});
        else if (header.kind == StreamText::Header::Kind::Bitrate)
            statuses.append({PlayerStatus::Bitrate, 0, header.value});
    }
    return statuses;
}

int PlayerRules::bufferMs(int choice)
{
    static const int values[] = {500, 5000, 10000, 15000, 20000, 25000, 30000};
    // A negative or too large index falls back to index 0 (500 ms); for example, choice 3 gives
    // 15000.
    return choice >= 0 && choice < 7 ? values[choice] : values[0];
}

} // namespace kes
