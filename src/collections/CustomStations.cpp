/*
 * Implements the custom-station rules on a shared StationTable. The static pick lists and captions
 * feed the editor's boxes. loadCurrent copies the current row into a StationDraft. save and
 * saveAndContinue check the draft's address, append a row or reuse an existing one, and write the
 * fields through writeFields. Every path that changes rows ends in commitAndReload, which reports
 * a failed save through the Prompter. Saves and the grid's delete-all then emit goToNodeRequested
 * so the owner can move the tree. Record moves and single deletes act on the table's current row,
 * so that row must already be positioned. removeCustomRows serves all three delete-all commands.
 */
#include "collections/CustomStations.h"

#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "platform/Prompter.h"

namespace kes {

namespace {

void informTopmost(const QString &text)
{
    Prompter::current().inform(text, QStringLiteral("Kestrune"), true);
}

// Error beep, then the question; true for OK.
bool askAfterBeep(const QString &text, bool topmost)
{
    // The error beep sounds before the question appears. The topmost flag passes straight through:
    // true for single-row deletes, false for the delete-all questions.
    Prompter &prompter = Prompter::current();
    prompter.beep(Prompter::Icon::Error);
    // Cancel, or any answer other than Ok, yields false.
    return prompter.show(
               {text, QStringLiteral("Kestrune"), Prompter::Icon::Question, Prompter::Buttons::OkCancel, topmost})
           == Prompter::Answer::Ok;
}

bool containsAny(const QString &text, const QStringList &parts)
{
    for (const QString &part : parts) {
        if (text.contains(part, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

CustomStations::CustomStations(StationTable &stations, QObject *parent)
    : QObject(parent)
    , m_stations(stations)
{
    // This default empties the filter text and keeps the table marked as filtered; the owner
    // replaces it.
    showAllStations = [this] {
        m_stations.setFilter(QString());
        m_stations.setFiltered(true);
    };
}

// --- pick lists and texts ---------------------------------------------------------------

const QStringList &CustomStations::bitRates()
{
    // Built once, on the first call. The last entry is a resolution, not a rate, and
    // saveAndContinue's forced "32kbps" is the first entry.
    static const QStringList list{QStringLiteral("32kbps"),  QStringLiteral("64kbps"),  QStringLiteral("96kbps"),
                                  QStringLiteral("128kbps"), QStringLiteral("160kbps"), QStringLiteral("192kbps"),
                                  QStringLiteral("256kbps"), QStringLiteral("384kbps"), QStringLiteral("512kbps"),
                                  QStringLiteral("768kbps"), QStringLiteral("1080p")};
    return list;
}

const QStringList &CustomStations::languages()
{
    // Built once from a single literal split at the separator between entries; the returned
    // reference stays valid for the rest of the program.
    static const QStringList list
        = QStringLiteral("华语、越南语、粤语、英语、印尼语、印地语、意大利语、亚美尼亚语、匈牙利语、希腊语"
                         "、希伯来语、西班牙语、乌克兰语、乌尔都语、维吾尔语、土耳其语、泰语、泰米尔语、斯"
                         "瓦希里语、斯洛文尼亚语、斯洛伐克语、僧伽罗语、塞尔维亚语、瑞典语、日语、普什图语"
                         "、葡萄牙语、挪威语、尼泊尔语、摩尔多瓦语、闽南语、蒙古语、马其他语、马来语、罗马"
                         "尼亚语、卢森堡语、立陶宛语、老挝语、拉脱维亚语、拉丁语、客家语、克罗地亚语、捷克"
                         "语、加泰罗尼亚语、黑山语、荷兰语、豪萨语、韩语、海地克里奥尔语、哈萨克语、格鲁吉"
                         "亚语、高棉语、芬兰语、菲律宾语、法语、俄语、迪维希语、德语、淡米尔语、丹麦语、藏"
                         "语、波斯语、波利尼西亚语、波兰语、冰岛语、保加利亚语、白俄罗斯语、爱沙尼亚语、阿"
                         "塞拜疆语、阿拉伯语、阿尔巴尼亚语")
              .split(QChar(0x3001));
    return list;
}

const QStringList &CustomStations::countries()
{
    // Built once in the same way as the language list; the entries keep the literal's order.
    static const QStringList list
        = QStringLiteral("中国、中非共和国、智利、直布罗陀、越南、约旦、英国、印尼、印度、意大利、以色列、"
                         "伊朗、伊拉克、亚美尼亚、牙买加、叙利亚、匈牙利、新西兰、新喀里多尼亚、新加坡、象"
                         "牙海岸、希腊、西班牙、乌兹别克斯坦、乌拉圭、乌克兰、乌干达、文莱、委内瑞拉、维尔"
                         "京群岛、危地马拉、瓦努阿图、土耳其、突尼斯、特立尼达和多巴哥、特克斯和凯科斯群岛"
                         "、特克斯和凯科斯群岛、坦桑尼亚、泰国、索马里、苏里南、斯洛文尼亚、斯洛伐克、斯里"
                         "兰卡、圣文森特和格林纳丁斯、圣皮埃尔岛、圣马力诺、圣卢西亚岛、圣克里斯托弗、圣赫"
                         "勒拿岛、沙特阿拉伯、塞舌尔、塞浦路斯、塞内加尔、塞尔维亚、萨摩亚群岛、萨尔瓦多、"
                         "瑞士、瑞典、日本、葡萄牙、挪威、尼加拉瓜、尼泊尔、南非、纳米比亚、莫桑比克、摩纳"
                         "哥、摩尔多瓦、密克罗尼西亚、秘鲁、孟加拉国、蒙古、毛里求斯、马提尼克岛、马其他、"
                         "马里亚纳群岛、马里、马来西亚、马拉维、马尔代夫、马达加斯加、罗马尼亚、卢森堡、留"
                         "尼旺岛、列支敦士登、立陶宛、黎巴嫩、拉脱维亚、库克群岛、肯尼亚、克罗地亚、科威特"
                         "、科摩罗、开曼群岛、卡塔尔、喀麦隆、津巴布韦、捷克、柬埔寨、加纳、加拿大、几内亚"
                         "比绍、几内亚、吉尔吉斯斯坦、洪都拉斯、黑山、荷兰、韩国、海地、哈萨克斯坦、圭亚那"
                         "、关岛、瓜德罗普岛、格鲁吉亚、格林纳达、哥斯达黎加、哥伦比亚、刚果民主共和国、冈"
                         "比亚、福克兰群岛、佛得角、芬兰、斐济、菲律宾、梵蒂冈、法属圭亚那、法罗群岛、法国"
                         "、厄瓜多尔、俄罗斯、多米尼加共和国、多哥、德国、丹麦、博茨瓦纳、伯利兹、玻利维亚"
                         "、波利尼西亚、波兰、波黑、波多黎各、冰岛、比利时、贝宁、保加利亚、百慕大群岛、白"
                         "俄罗斯、巴拿马、巴林、巴勒斯坦、巴拉圭、巴基斯坦、巴哈马、澳大利亚、奥地利、安提"
                         "瓜和巴布达、安圭拉、安哥拉、安道尔、爱沙尼亚、爱尔兰、埃及、阿塞拜疆、阿曼、阿鲁"
                         "巴、阿拉伯联合酋长国、阿根廷、阿富汗、阿尔及利亚")
              .split(QChar(0x3001));
    return list;
}

QString CustomStations::typeName(int type)
{
    // NoType and any unknown code give an empty string. For an unknown code that empty string is
    // what writeFields would store as the kind.
    switch (type) {
    case StationDraft::Audio: return Vocab::kAudioStation;
    case StationDraft::Tv: return Vocab::kTvStation;
    default: return QString();
    }
}

int CustomStations::typeOf(const QString &stationKind)
{
    // The comparison is exact and case-sensitive. Any other kind text gives NoType, so a draft
    // loaded from such a row keeps the row's kind and video kind when it is written back.
    if (stationKind == Vocab::kAudioStation)
        return StationDraft::Audio;
    if (stationKind == Vocab::kTvStation)
        return StationDraft::Tv;
    return StationDraft::NoType;
}

QString CustomStations::infoCaption(int type)
{
    // Every type other than Tv, NoType included, gets the audio caption.
    return type == StationDraft::Tv ? QStringLiteral("电视台信息: (类似:http://xxx.com/xx.m3u8等)")
                                    : QStringLiteral("电台信息: (支持:mp3,pls,nsv,m4a,m3u,asx,m3u8等电台)");
}

QString CustomStations::regionLabel(const QString &country)
{
    // Only an exact match of the country text switches to the province/city label.
    return country == QStringLiteral("中国") ? QStringLiteral("所属省|市:") : QStringLiteral("所属地域:");
}

// --- address aids ---------------------------------------------------------------------------

bool CustomStations::addressAccepted(const QString &address, bool forSaveAndContinue)
{
    static const QStringList forSave{QStringLiteral("http://"), QStringLiteral("rtmp://"),  QStringLiteral("mms://"),
                                     QStringLiteral("rtsp://"), QStringLiteral("https://"), QStringLiteral("rtp://")};
    static const QStringList forContinue{QStringLiteral("http://"), QStringLiteral("rtmp://"), QStringLiteral("mms://"),
                                         QStringLiteral("https://")};
    return containsAny(address, forSaveAndContinue ? forContinue : forSave);
}

QString CustomStations::withoutListenSuffix(const QString &address)
{
    const qsizetype at = address.indexOf(QStringLiteral("/listen.pls"), 0, Qt::CaseInsensitive);
    return at < 0 ? address : address.left(at);
}

// --- the editor ---------------------------------------------------------------------------

CustomStations::Mode CustomStations::modeForCurrent() const
{
    // Only rows whose category is exactly the user-defined text open for modifying; any other row
    // opens the editor to add a station.
    return m_stations.text(Field::Category) == Vocab::kUserDefined ? Mode::Modify : Mode::Add;
}

StationDraft CustomStations::loadCurrent(StationDraft draft) const
{
    draft.address = m_stations.text(Field::Address);
    draft.type = typeOf(m_stations.text(Field::StationKind));
    // Audio stations never carry a region: Custom2 is read only for the other types, NoType
    // included.
    draft.region = draft.type == StationDraft::Audio ? QString() : m_stations.text(Field::Custom2);
    // Group membership comes from a non-empty group column; the group text itself is not copied
    // into draft.group.
    draft.inGroup = !m_stations.text(Field::Group).isEmpty();
    // Any text other than the exact favourite mark counts as not a favourite.
    draft.favourite = m_stations.text(Field::Favourite) == Vocab::kFavouriteMark;
    draft.name = m_stations.text(Field::Name);
    draft.listenAddress = m_stations.text(Field::ListenAddress);
    draft.country = m_stations.text(Field::Country);
    draft.bitRate = m_stations.text(Field::BitRate);
    draft.language = m_stations.text(Field::Language);
    draft.weibo = m_stations.text(Field::Weibo);
    return draft;
}

// The twelve fields the editor writes into an existing row (eleven without
// the bit rate). A draft without a type keeps the row's type and video kind.
void CustomStations::writeFields(const StationDraft &draft, bool withBitRate, bool trimmed)
{
    // Texts are trimmed only on the paths that append a new row; every rewrite of an existing row
    // stores them as given.
    const auto value = [trimmed](const QString &text) { return trimmed ? text.trimmed() : text; };
    m_stations.setText(Field::Name, value(draft.name));
    m_stations.setText(Field::Country, value(draft.country));
    if (draft.type != StationDraft::NoType) {
        m_stations.setText(Field::StationKind, typeName(draft.type));
        // The video kind follows the type: it is set for Tv and emptied for Audio.
        m_stations.setText(Field::VideoKind, draft.type == StationDraft::Tv ? Vocab::kTvStation : QString());
    }
    m_stations.setText(Field::Address, value(draft.address));
    m_stations.setText(Field::Weibo, value(draft.weibo));
    m_stations.setText(Field::Language, value(draft.language));
    if (withBitRate)
        m_stations.setText(Field::BitRate, value(draft.bitRate));
    // Favourite and group are always rewritten, so unticking either option clears its column. When
    // inGroup is false, the group is emptied whatever draft.group holds.
    m_stations.setText(Field::Favourite, draft.favourite ? Vocab::kFavouriteMark : QString());
    m_stations.setText(Field::Group, draft.inGroup ? value(draft.group) : QString());
    m_stations.setText(Field::Custom2, value(draft.region));
    m_stations.setText(Field::ListenAddress, value(draft.listenAddress));
}

bool CustomStations::commitAndReload()
{
    // The error is reported here, so callers need only the Boolean.
    if (m_stations.commitAndReload())
        return true;
    Prompter::current().error(QStringLiteral("电台数据保存失败：") + m_stations.errorString(),
                              QStringLiteral("Kestrune"), true);
    return false;
}

CustomStations::Saved CustomStations::save(const StationDraft &draft, Mode mode)
{
    // With an empty table nothing is checked or written and no message is shown.
    if (m_stations.isEmpty())
        return Saved::NoRow;
    // save does not check the name for emptiness, unlike saveAndContinue.
    if (!addressAccepted(draft.address, false)) {
        Prompter::current().beep(Prompter::Icon::Error);
        informTopmost(QStringLiteral("播放地址必须要以http://、mms://等字符开头,请重新输入。"));
        return Saved::Refused;
    }
    // There are three paths. Add without overwrite appends a fresh user-defined row with trimmed
    // texts. Add with overwrite rewrites the row located by the draft's name. Modify rewrites the
    // current row.
    if (mode == Mode::Add && !draft.overwrite) {
        m_stations.append();
        // The category is set before writeFields because writeFields never touches it.
        m_stations.setText(Field::Category, Vocab::kUserDefined);
        writeFields(draft, true, true);
    } else if (mode == Mode::Add) {
        // The row keeps its "电台类别": a catalogue station stays one.
        if (m_stations.locate(draft.name))
            writeFields(draft, true, false);
        else
            informTopmost(QStringLiteral("未找到原始纪录！"));
    } else {
        writeFields(draft, true, false);
    }
    commitAndReload();
    Q_EMIT goToNodeRequested(NodeTexts::Favourites);
    return Saved::Saved;
}

CustomStations::Saved CustomStations::saveAndContinue(const StationDraft &draft, Mode mode)
{
    if (m_stations.isEmpty())
        return Saved::NoRow;
    // Empty fields are checked before the scheme, so an empty address gets the empty-field message
    // rather than the scheme message.
    if (draft.name.isEmpty() || draft.address.isEmpty()) {
        informTopmost(QStringLiteral("电台名称和地址不能为空，请重新输入。"));
        return Saved::Refused;
    }
    if (!addressAccepted(draft.address, true)) {
        Prompter::current().beep(Prompter::Icon::Error);
        informTopmost(QStringLiteral("电台必须要以http://,mms://或者rtmp://等字符开头,请重新检查输入。"));
        return Saved::Refused;
    }
    if (mode == Mode::Add) {
        // The copy lets every appended row get the bit rate 32kbps whatever the caller's draft
        // holds, while that draft stays unchanged.
        StationDraft continued = draft;
        continued.bitRate = QStringLiteral("32kbps");
        m_stations.append();
        m_stations.setText(Field::Category, Vocab::kUserDefined);
        writeFields(continued, true, true);
    } else {
        // Modify leaves the row's bit rate as it is and writes the texts untrimmed.
        writeFields(draft, false, false);
    }
    commitAndReload();
    // Unlike save, this asks for the user-defined node rather than the favourites.
    Q_EMIT goToNodeRequested(NodeTexts::UserDefined);
    return Saved::Saved;
}

bool CustomStations::previousRecord()
{
    // recNo is 1-based (nextRecord stops when it equals count), so a value below 2 means the first
    // row or an empty table.
    if (m_stations.recNo() < 2) {
        Prompter::current().beep(Prompter::Icon::Error);
        informTopmost(QStringLiteral("已经是第一条内容！"));
        return false;
    }
    m_stations.prior();
    // The move happens even onto a catalogue row; false only tells the editor not to refill from
    // it.
    return modeForCurrent() == Mode::Modify;
}

bool CustomStations::nextRecord()
{
    if (m_stations.recNo() < m_stations.count()) {
        m_stations.next();
        return modeForCurrent() == Mode::Modify;
    }
    Prompter::current().beep(Prompter::Icon::Error);
    informTopmost(QStringLiteral("已经是最后一条内容！"));
    return false;
}

bool CustomStations::deleteCurrentFromEditor()
{
    if (!askAfterBeep(QStringLiteral("是否删除当前电台？"), true))
        return false;
    // Nothing to delete: the editor stays open.
    if (!m_stations.deleteCurrent())
        return false;
    commitAndReload();
    return true;
}

void CustomStations::removeCustomRows()
{
    // The rows are copied and every user-defined row is erased; the remaining rows go back in one
    // setRows call, in their original order, between disabling and re-enabling the controls.
    m_stations.disableControls();
    std::vector<Station> rows = m_stations.rows();
    std::erase_if(rows, [](const Station &row) { return row.text(Field::Category) == Vocab::kUserDefined; });
    m_stations.setRows(std::move(rows));
    m_stations.enableControls();
    commitAndReload();
}

bool CustomStations::deleteAllFromEditor()
{
    if (!askAfterBeep(QStringLiteral("是否删除所有的自定义电台？(删除不能恢复)"), false))
        return false;
    // Unlike deleteAllCustom, this path then shows all stations instead of asking for the
    // favourites node.
    removeCustomRows();
    showAllStations();
    return true;
}

// --- grid commands ------------------------------------------------------------------------

void CustomStations::convertCurrent()
{
    // There is no beep here, unlike the delete questions. The question is asked even on an empty
    // table; emptiness is checked only after OK.
    const bool ok = Prompter::current().show({QStringLiteral("是否将当前电台转为 “用户自定义”类型(转化后将不可恢复)?"),
                                              QStringLiteral("Kestrune"), Prompter::Icon::Question,
                                              Prompter::Buttons::OkCancel, true})
                    == Prompter::Answer::Ok;
    if (!ok || m_stations.isEmpty())
        return;
    // Only the category changes and the other fields stay, so a converted station then opens the
    // editor in Modify mode.
    m_stations.setText(Field::Category, Vocab::kUserDefined);
    commitAndReload();
}

void CustomStations::deleteAllCustom()
{
    if (!askAfterBeep(QStringLiteral("是否删除所有自定义电台(此步骤不能恢复)？"), false))
        return;
    removeCustomRows();
    Q_EMIT goToNodeRequested(NodeTexts::Favourites);
}

void CustomStations::deleteStation()
{
    if (!askAfterBeep(QStringLiteral("是否删除当前内容(删除将不可恢复)?"), true))
        return;
    // When deleteCurrent reports nothing deleted, the commit is skipped.
    if (m_stations.deleteCurrent())
        commitAndReload();
}

void CustomStations::clearAllCustom()
{
    // Runs without asking first, then reports; the tree's node is not changed.
    removeCustomRows();
    informTopmost(QStringLiteral("用户自定义电台已清空！"));
}

} // namespace kes
