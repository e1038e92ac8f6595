#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

namespace kes {

// The fixed rules and texts of the commands that choose what plays: the
// blind box, random picks, previous/next limits, dropped files, the
// download-tool killer, the online check and the diagnose result.
class TransportRules {
public:
    // --- the blind box ("开盲盒") -------------------------------------------------
    struct BlindBoxGenre {
        QString itemText; // the genre list's text (also the button's hint)
        QString category; // the 电台类别 compared with
        bool domestic;    // 电台国家 = 中国, else <> 中国
    };
    static const QList<BlindBoxGenre> &blindBoxGenres(); // 14 entries, by setting index
    static std::optional<BlindBoxGenre> blindBoxGenre(int index);
    // "(电台类别='…') and (电台国家='中国')", or "<>" for foreign stations.
    static QString blindBoxFilter(const BlindBoxGenre &genre);
    // A text literal of the filter language: quoted, inner quotes doubled.
    static QString quoted(const QString &text);

    // A uniform record number in [1, count]; none for an empty view.
    static std::optional<int> randomRecordNumber(int count, QRandomGenerator &random);

    // --- previous / next ------------------------------------------------------------
    static QString firstStationMessage() { return QStringLiteral("已经是第一个电台！"); }
    static QString lastStationMessage() { return QStringLiteral("已经是最后一个电台！"); }
    static bool hasPrevious(int recNo) { return recNo >= 2; }
    static bool hasNext(int recNo, int count) { return recNo < count; }

    // --- the play button ------------------------------------------------------------
    static QString playHint(const QString &muteHotkey); // "播放,热键：空格\r静音键：" + key
    static QString stopHint(const QString &muteHotkey); // "停止,热键：空格\r静音键：" + key
    // The play button and the play items of the tray and grid menus.
    struct PlayButtonView {
        int tag; // 0 stopped, 1 playing
        int picture;
        QString hint;
        QString trayItem; // "播放" / "停止"
        QString gridItem; // "播放" / "停止播放"
    };
    static PlayButtonView playButtonView(bool playing, const QString &muteHotkey);
    // The taskbar's play/stop button picture.
    static int taskbarPlayPicture(bool playing) { return playing ? 22 : 21; }
    static QString offlineMessage() { return QStringLiteral("播放错误，请检查系统是否已联网！"); }
    static QString recordingConflictQuestion() { return QStringLiteral("检测到当前正在录音，是否强制停止？"); }
    static QString codecMissingMessage();
    static QString olderCatalogueMessage();
    static QString presetUnsetMessage() { return QStringLiteral("请先设置预置电台！"); }
    static QString tvListenNeedsHls() { return QStringLiteral(".m3u8"); }

    // --- dropped files --------------------------------------------------------------
    enum class DropKind {
        Import,
        Media,
        Unsupported
    };
    // By the extension, compared exactly (lower case only).
    static DropKind dropKind(const QString &path);
    static QString unsupportedDropMessage();
    // The station name of a dropped media file: its file name, trimmed.
    static QString droppedStationName(const QString &path);

    // --- the checks every play runs -------------------------------------------------
    static const QStringList &downloadTools();
    // Ends the download managers' processes of this user; returns how many.
    static int killDownloadManagers();
    static bool isOnline();

    // --- diagnose ------------------------------------------------------------------
    struct Diagnosis {
        bool playable;
        QString text;
    };
    // From the last format probe's result, the decimal text of its handle.
    static Diagnosis diagnose(const QString &lastProbeResult);
};

} // namespace kes
