/*
 * Rules and fixed texts behind the transport commands: they turn setting indexes, counts, dropped
 * paths and probe results into filters, record numbers, button views and messages. Only
 * killDownloadManagers and isOnline reach outside, through the platform helpers, and
 * blindBoxGenres builds its list once on first use.
 */
#include "playback/TransportRules.h"

#include "platform/NetworkState.h"
#include "platform/Processes.h"
#include "settings/SettingLists.h"

#include <QFileInfo>

namespace kes {

const QList<TransportRules::BlindBoxGenre> &TransportRules::blindBoxGenres()
{
    // The genre list of the settings (key `rand`): its index is what is stored.
    static const QList<BlindBoxGenre> genres = [] {
        QList<BlindBoxGenre> list;
        for (const SettingLists::Genre &genre : SettingLists::genres())
            list.append({genre.text, genre.category, genre.domestic});
        return list;
    }();
    return genres;
}

std::optional<TransportRules::BlindBoxGenre> TransportRules::blindBoxGenre(int index)
{
    const auto &genres = blindBoxGenres();
    if (index < 0 || index >= genres.size())
        return std::nullopt;
    return genres[index];
}

QString TransportRules::quoted(const QString &text)
{
    QString inner = text;
    // Doubling single quotes keeps the text inside one filter literal: Rock'n becomes 'Rock''n'.
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString TransportRules::blindBoxFilter(const BlindBoxGenre &genre)
{
    // For category Jazz and domestic false this gives (电台类别='Jazz') and (电台国家<>'中国').
    return QStringLiteral("(电台类别=") + quoted(genre.category) + QStringLiteral(") and (电台国家")
           + (genre.domestic ? QStringLiteral("=") : QStringLiteral("<>")) + quoted(QStringLiteral("中国"))
           + QLatin1Char(')');
}

std::optional<int> TransportRules::randomRecordNumber(int count, QRandomGenerator &random)
{
    if (count < 1)
        return std::nullopt;
    // bounded(n) draws from 0 .. n-1, so a count of 3 gives 1, 2 or 3, matching the table's
    // 1-based record numbers.
    return 1 + int(random.bounded(quint32(count)));
}

QString TransportRules::playHint(const QString &muteHotkey)
{
    return QStringLiteral("播放,热键：空格\r静音键：") + muteHotkey;
}

QString TransportRules::stopHint(const QString &muteHotkey)
{
    return QStringLiteral("停止,热键：空格\r静音键：") + muteHotkey;
}

TransportRules::PlayButtonView TransportRules::playButtonView(bool playing, const QString &muteHotkey)
{
    // While playing, the button shows the stop picture and texts, since pressing it then stops.
    if (playing)
        return {1, 1, stopHint(muteHotkey), QStringLiteral("停止"), QStringLiteral("停止播放")};
    return {0, 0, playHint(muteHotkey), QStringLiteral("播放"), QStringLiteral("播放")};
}

QString TransportRules::codecMissingMessage()
{
    return QStringLiteral(
        "检测到当前 Aplayer 解码库的插件不全，请点击<确定>按钮，并在弹出的界面中直接点击<下载完整版解码库>");
}

QString TransportRules::olderCatalogueMessage()
{
    return QStringLiteral("当前电台属于旧版数据库格式，无法识别其电台类型。收看电视台需要 9.0 "
                          "或以上版本的程序及新版电台数据库，请升级程序并更新电台数据库。");
}

TransportRules::DropKind TransportRules::dropKind(const QString &path)
{
    static const QStringList media = {QStringLiteral(".mp3"), QStringLiteral(".m4a"), QStringLiteral(".ogg"),
                                      QStringLiteral(".flac"), QStringLiteral(".wav")};
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the file name's last dot counts, so a dot in a folder name is ignored and a name
    // without a dot has no extension; the comparison is case-sensitive, so .MP3 is Unsupported.
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    if (extension == QLatin1String(".cds"))
        return DropKind::Import;
    return media.contains(extension) ? DropKind::Media : DropKind::Unsupported;
}

QString TransportRules::unsupportedDropMessage()
{
    return QStringLiteral("文件导入出错，当前仅支持cds、mp3、m4a、flac、ogg、wav等格式文件!");
}

QString TransportRules::droppedStationName(const QString &path)
{
    // The station name keeps its extension: song.mp3 stays song.mp3.
    return QFileInfo(path).fileName().trimmed();
}

const QStringList &TransportRules::downloadTools()
{
    static const QStringList names = {QStringLiteral("Thunder.exe"), QStringLiteral("Flashget3.exe"),
                                      QStringLiteral("QQDownload.exe"), QStringLiteral("MiniThunder.exe")};
    return names;
}

int TransportRules::killDownloadManagers()
{
    // Returns whatever Processes::endByName reports for the four names above.
    return Processes::endByName(downloadTools());
}

bool TransportRules::isOnline()
{
    return NetworkState::isOnline();
}

TransportRules::Diagnosis TransportRules::diagnose(const QString &lastProbeResult)
{
    // Only the exact text 0 counts as a failed probe; any other result is reported as playable.
    if (lastProbeResult == QLatin1String("0"))
        return {false, QStringLiteral("您添加的电台可能失效。")};
    return {true, QStringLiteral("恭喜你,当前电台经测试可以播放哦。")};
}

} // namespace kes
