/*
 * Holds the fixed texts of the settings pages' choice lists and converts between list positions
 * and names or values. Each function builds its list anew on every call. The index-based helpers,
 * startNodeIndex(), bufferMilliseconds() and kindleTargetFolder(), depend on the order of the
 * items. An item inserted into the buffer list, for instance, changes the milliseconds of every
 * later index.
 */
#include "settings/SettingLists.h"

#include "settings/SettingsSchema.h"

namespace kes {

QStringList SettingLists::startWindowModes()
{
    return {QStringLiteral("主窗体模式显示"), QStringLiteral("最小化模式显示")};
}

QStringList SettingLists::startNodes()
{
    // The two roots, the nodes of the favourites shortcut menu, then the genres of
    // the tree in tree order: 55 names.
    return {QStringLiteral("收藏夹"),     QStringLiteral("所有电台"),   QStringLiteral("本地媒体"),
            QStringLiteral("今日收听"),   QStringLiteral("报刊杂志"),   QStringLiteral("外语学习"),
            QStringLiteral("外媒中文台"), QStringLiteral("用户自定义"), QStringLiteral("电影轮播"),
            QStringLiteral("国内电台"),   QStringLiteral("电台任务"),   QStringLiteral("新闻"),
            QStringLiteral("新闻综合"),   QStringLiteral("特色中国"),   QStringLiteral("财经"),
            QStringLiteral("财经台"),     QStringLiteral("摇滚乐"),     QStringLiteral("交通台"),
            QStringLiteral("流行乐"),     QStringLiteral("动漫游戏"),   QStringLiteral("网络电台"),
            QStringLiteral("生活资讯"),   QStringLiteral("电影电视剧"), QStringLiteral("故事广播"),
            QStringLiteral("戏曲小说"),   QStringLiteral("体育台"),     QStringLiteral("体育频道"),
            QStringLiteral("女性频道"),   QStringLiteral("教育频道"),   QStringLiteral("私家车"),
            QStringLiteral("旅游频道"),   QStringLiteral("文艺广播"),   QStringLiteral("娱乐频道"),
            QStringLiteral("RAP"),        QStringLiteral("综合"),       QStringLiteral("轻音乐"),
            QStringLiteral("脱口秀"),     QStringLiteral("校园广播"),   QStringLiteral("乡村音乐"),
            QStringLiteral("谈话节目"),   QStringLiteral("社区广播"),   QStringLiteral("购物频道"),
            QStringLiteral("舞曲"),       QStringLiteral("爵士乐"),     QStringLiteral("经典老歌"),
            QStringLiteral("经典打击乐"), QStringLiteral("古典乐"),     QStringLiteral("电子音乐"),
            QStringLiteral("城市节拍"),   QStringLiteral("布鲁斯"),     QStringLiteral("佛教"),
            QStringLiteral("基督教"),     QStringLiteral("圣诞音乐"),   QStringLiteral("喜剧频道"),
            QStringLiteral("成人时代")};
}

int SettingLists::startNodeIndex(const QString &category)
{
    const QStringList nodes = startNodes();
    // A case-insensitive linear search over the 55 names: "rap" finds "RAP" at index 33, while an
    // unknown or empty name gives -1.
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).compare(category, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QStringList SettingLists::startActions()
{
    return {QStringLiteral("继续播放上次电台"), QStringLiteral("开机随机播放电台"), QStringLiteral("进入报刊杂志界面"),
            QStringLiteral("进入Kindle同步界面")};
}

QStringList SettingLists::tvWindowModes()
{
    return {QStringLiteral("正常大小"), QStringLiteral("最大化"), QStringLiteral("自定义大小")};
}

QList<SettingLists::Genre> SettingLists::genres()
{
    // Each entry holds display text, a second name and a flag. The second name repeats for the two
    // variants of "体育频道" and of "新闻", which differ only in text and flag, so a lookup by the
    // second name alone can match two entries.
    return {{QStringLiteral("交通台"), QStringLiteral("交通台"), true},
            {QStringLiteral("成人时代"), QStringLiteral("成人时代"), false},
            {QStringLiteral("体育频道(国内)"), QStringLiteral("体育频道"), true},
            {QStringLiteral("新闻 (国内)"), QStringLiteral("新闻"), true},
            {QStringLiteral("外媒中文台"), QStringLiteral("外媒中文台"), false},
            {QStringLiteral("网络电台"), QStringLiteral("网络电台"), true},
            {QStringLiteral("文艺广播"), QStringLiteral("文艺广播"), true},
            {QStringLiteral("戏曲小说"), QStringLiteral("戏曲小说"), true},
            {QStringLiteral("乡村音乐"), QStringLiteral("乡村音乐"), false},
            {QStringLiteral("RAP"), QStringLiteral("RAP"), false},
            {QStringLiteral("舞曲"), QStringLiteral("舞曲"), false},
            {QStringLiteral("体育频道(国外)"), QStringLiteral("体育频道"), false},
            {QStringLiteral("新闻 (国外)"), QStringLiteral("新闻"), false},
            {QStringLiteral("流行乐(国外)"), QStringLiteral("流行乐"), false}};
}

QStringList SettingLists::genreTexts()
{
    // Keeps the order of genres(), so an index into this list is also an index into genres().
    QStringList texts;
    for (const Genre &genre : genres())
        texts.append(genre.text);
    return texts;
}

QStringList SettingLists::timedVolumes()
{
    return {QStringLiteral("缓和"), QStringLiteral("响亮"), QStringLiteral("最响(谨慎选择)")};
}

QStringList SettingLists::bufferChoices()
{
    // Seven choices; bufferMilliseconds() converts their index, not their text.
    return {QStringLiteral("0"),  QStringLiteral("5"),  QStringLiteral("10"), QStringLiteral("15"),
            QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("30")};
}

int SettingLists::bufferMilliseconds(int index)
{
    // Indexes below 0 or from 7 up give -1. Index 3 ("15") gives 15000 ms, and index 6 gives
    // 30000.
    if (index < 0 || index >= bufferChoices().size())
        return -1;
    // "0" would leave the stream library no buffer at all: it means half a second.
    return index == 0 ? 500 : index * 5000;
}

QStringList SettingLists::cloudDrives()
{
    // Thirteen names followed by an empty text, 14 items in all.
    return {QStringLiteral("百度云"),    QStringLiteral("腾讯微云"),
            QStringLiteral("360云盘"),   QStringLiteral("金山快盘"),
            QStringLiteral("115网盘"),   QStringLiteral("华为网盘"),
            QStringLiteral("迅雷快传"),  QStringLiteral("新浪微盘"),
            QStringLiteral("天翼云"),    QStringLiteral("Rayfile"),
            QStringLiteral("Box"),       QStringLiteral("DropBox"),
            QStringLiteral("OneDriver"), QString()};
}

QStringList SettingLists::pushTimings()
{
    // The second choice has no caption of its own: the interval list beside it says it.
    return {QStringLiteral("每次软件启动时"), QString()};
}

QStringList SettingLists::pushIntervals()
{
    // Five interval captions; the minutes exist only in the text, and nothing here converts them.
    return {QStringLiteral("每隔20分钟"), QStringLiteral("每隔30分钟"), QStringLiteral("每隔60分钟"),
            QStringLiteral("每隔90分钟"), QStringLiteral("每隔120分钟")};
}

QStringList SettingLists::groupThresholds()
{
    // Seven thresholds as text, where the item at index i reads i + 2.
    return {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
}

QStringList SettingLists::provinces()
{
    return {QStringLiteral("北京"),   QStringLiteral("上海"),   QStringLiteral("天津"), QStringLiteral("重庆"),
            QStringLiteral("安徽"),   QStringLiteral("福州"),   QStringLiteral("广东"), QStringLiteral("成都"),
            QStringLiteral("海南"),   QStringLiteral("广西"),   QStringLiteral("贵州"), QStringLiteral("江西"),
            QStringLiteral("河南"),   QStringLiteral("湖北"),   QStringLiteral("武汉"), QStringLiteral("河北"),
            QStringLiteral("黑龙江"), QStringLiteral("哈尔滨"), QStringLiteral("吉林"), QStringLiteral("江苏"),
            QStringLiteral("浙江")};
}

QStringList SettingLists::kindleSystems()
{
    // Index 2 is the custom choice, for which kindleTargetFolder() gives no folder.
    return {QStringLiteral("原版 Kindle 系统"), QStringLiteral("多看系统"), QStringLiteral("自定义设置")};
}

QString SettingLists::kindleTargetFolder(int system)
{
    // Values 0 and 1 name the document folder of the two reader systems listed by kindleSystems();
    // 2 and any other value give empty text.
    switch (system) {
    case 0: return QStringLiteral("documents");
    case 1: return QStringLiteral("DK_Documents");
    default: return QString();
    }
}

QStringList SettingLists::kindleDrives()
{
    QStringList drives;
    for (char letter = 'D'; letter <= 'Z'; ++letter)
        drives.append(QLatin1Char(letter) + QStringLiteral(":\\"));
    return drives;
}

QList<SettingLists::Hotkey> SettingLists::hotkeys()
{
    // Ten pairs of a setting key and its caption.
    return {{SettingKey::VolumeDownHotkey, QStringLiteral("音量减小")},
            {SettingKey::VolumeUpHotkey, QStringLiteral("音量增大")},
            {SettingKey::PlayStopHotkey, QStringLiteral("播放/停止")},
            {SettingKey::PreviousHotkey, QStringLiteral("前一个电台")},
            {SettingKey::NextHotkey, QStringLiteral("后一个电台")},
            {SettingKey::MuteHotkey, QStringLiteral("静音设置")},
            {SettingKey::RecordHotkey, QStringLiteral("录音设置")},
            {SettingKey::SlowerHotkey, QStringLiteral("放慢")},
            {SettingKey::NormalSpeedHotkey, QStringLiteral("正常语速")},
            {SettingKey::FasterHotkey, QStringLiteral("加快")}};
}

} // namespace kes
