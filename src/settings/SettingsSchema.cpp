#include "settings/SettingsSchema.h"

#include "platform/Paths.h"

#include <algorithm>

namespace kes {

namespace {

using K = SettingKey;
using F = SettingsFile;
using T = SettingType;
using D = SettingDomain;

QList<SettingEntry> buildEntries()
{
    // key, file, file key, type, design value, domain, items,
    // load position, save position, fires at load
    return {
        {K::ShowText, F::Option, QStringLiteral("showtext"), T::Int, 1, D::Choice, 2, 1, 26, true},
        {K::Select, F::Option, QStringLiteral("select"), T::Int, 1, D::List, 55, 9, 25, false},
        {K::OpenPlay, F::Option, QStringLiteral("openplay"), T::Bool, false, D::Free, 0, 38, 41, true},
        {K::Start, F::Option, QStringLiteral("start"), T::Int, 1, D::Choice, 4, 39, 27, false},
        {K::TvMode, F::Option, QStringLiteral("tvmode"), T::Int, 0, D::Choice, 3, 2, 19, true},
        {K::X, F::Option, QStringLiteral("x"), T::String, QStringLiteral("650"), D::Free, 0, 34, 49, false},
        {K::Y, F::Option, QStringLiteral("y"), T::String, QStringLiteral("450"), D::Free, 0, 35, 50, false},
        {K::Update, F::Option, QStringLiteral("update"), T::Bool, true, D::Free, 0, 57, 53, false},
        {K::Db, F::Option, QStringLiteral("db"), T::String, QStringLiteral("202400210"), D::Free, 0, 25, 56, false},
        {K::Cici, F::Option, QStringLiteral("cici"), T::Bool, true, D::Free, 0, 24, 60, false},
        {K::EmptyDj, F::Option, QStringLiteral("emptydj"), T::Bool, false, D::Free, 0, 19, 14, false},
        {K::Cpu, F::Option, QStringLiteral("cpu"), T::Bool, true, D::Free, 0, 11, 16, false},
        {K::Guess, F::Option, QStringLiteral("guess"), T::Bool, true, D::Free, 0, 51, 59, false},
        {K::Sh, F::Option, QStringLiteral("sh"), T::Bool, false, D::Free, 0, 33, 7, true},
        {K::Scjd, F::Option, QStringLiteral("scjd"), T::String, QStringLiteral("4"), D::Free, 0, 37, 44, false},
        {K::Close, F::Option, QStringLiteral("close"), T::Bool, false, D::Free, 0, 58, 54, false},
        {K::NoMute, F::Option, QStringLiteral("nomute"), T::Bool, true, D::Free, 0, 60, 15, false},
        {K::Rand, F::Option, QStringLiteral("rand"), T::Int, 3, D::List, 14, 6, 18, true},
        {K::TimeVolum, F::Option, QStringLiteral("timevolum"), T::Int, 0, D::List, 3, 62, 52, false},
        {K::Buffer, F::Option, QStringLiteral("buffer"), T::Int, 0, D::List, 7, 7, 23, true},
        {K::Dev, F::Option, QStringLiteral("dev"), T::Int, -1, D::Devices, 0, 3, 24, false},
        {K::Auto, F::Option, QStringLiteral("auto"), T::Bool, true, D::Free, 0, 16, 6, false},
        {K::Record, F::Option, QStringLiteral("record"), T::String, QString(), D::Free, 0, 28, 57, false},
        {K::Open, F::Option, QStringLiteral("open"), T::Bool, false, D::Free, 0, 59, 1, false},
        {K::Open, F::Option, QStringLiteral("toolbar3"), T::Bool, false, D::Free, 0, 0, 2, false},
        {K::SelNetpan, F::Option, QStringLiteral("selnetpan"), T::Bool, false, D::Free, 0, 32, 61, true},
        {K::Netpan, F::Option, QStringLiteral("netpan"), T::Int, 0, D::List, 14, 10, 62, true},
        {K::Back, F::Option, QStringLiteral("back"), T::Bool, false, D::Free, 0, 20, 8, false},
        {K::Favourite, F::Option, QStringLiteral("favourite"), T::String, QString(), D::Free, 0, 52, 47, false},
        {K::FavouriteTime, F::Option, QStringLiteral("favouritetime"), T::String, QStringLiteral("暂无备份信息"), D::Free, 0, 53, 63, false},
        {K::Ufav, F::Option, QStringLiteral("ufav"), T::String, QString(), D::Free, 0, 54, 46, false},
        {K::UfavTime, F::Option, QStringLiteral("ufavtime"), T::String, QStringLiteral("暂无备份信息"), D::Free, 0, 55, 64, false},
        {K::Fft, F::Option, QStringLiteral("fft"), T::Bool, false, D::Free, 0, 21, 4, false},
        {K::Lyric, F::Option, QStringLiteral("lyric"), T::Bool, false, D::Free, 0, 13, 9, false},
        {K::Time, F::Option, QStringLiteral("time"), T::Bool, false, D::Free, 0, 15, 3, false},
        {K::TvSee, F::Option, QStringLiteral("tvsee"), T::Bool, false, D::Free, 0, 18, 17, true},
        {K::Route, F::Option, QStringLiteral("route"), T::Bool, false, D::Free, 0, 14, 5, false},
        {K::Color, F::Option, QStringLiteral("color"), T::Int, 0, D::Free, 0, 4, 20, false},
        {K::FftColor, F::Option, QStringLiteral("fftcolor"), T::Int, 0, D::Free, 0, 5, 21, false},
        {K::DefColor, F::Option, QStringLiteral("defcolor"), T::Bool, false, D::Free, 0, 12, 11, false},
        {K::Ipc, F::Option, QStringLiteral("ipc"), T::String, QString(), D::Free, 0, 36, 45, false},
        {K::Qrt, F::Option, QStringLiteral("qrt"), T::String, QString(), D::Free, 0, 26, 13, false},
        {K::Ewm, F::Option, QStringLiteral("ewm"), T::Bool, false, D::Free, 0, 17, 42, false},
        {K::Save, F::Option, QStringLiteral("save"), T::Bool, false, D::Free, 0, 22, 10, false},
        {K::Baidu, F::Option, QStringLiteral("baidu"), T::Bool, false, D::Free, 0, 23, 12, false},
        {K::Dr, F::Option, QStringLiteral("dr"), T::String, QStringLiteral("设置 Kindle 电子书保存路径"), D::Free, 0, 27, 48, false},
        {K::OpenProxy, F::Option, QStringLiteral("openproxy"), T::Bool, false, D::Free, 0, 30, 39, true},
        {K::ProxyAdd, F::Option, QStringLiteral("proxyadd"), T::String, QString(), D::Free, 0, 56, 43, false},
        {K::ProxyAdd, F::Option, QStringLiteral("proxysite"), T::String, QString(), D::Free, 0, 0, 58, false},
        {K::Outwall, F::Option, QStringLiteral("outwall"), T::String, QString(), D::Free, 0, 29, 51, false},
        {K::OpenTvShow, F::Option, QStringLiteral("opentvshow"), T::Bool, false, D::Free, 0, 31, 40, false},
        {K::TvShow, F::Option, QStringLiteral("tvshow"), T::Int, 0, D::Choice, 2, 40, 28, false},
        {K::Tv, F::Option, QStringLiteral("tv"), T::Int, -1, D::List, 5, 8, 22, false},
        {K::Hotkey, F::Option, QStringLiteral("hotkey"), T::Int, 0, D::Hotkey, 0, 41, 29, false},
        {K::Hotkey1, F::Option, QStringLiteral("hotkey1"), T::Int, 0, D::Hotkey, 0, 42, 30, false},
        {K::Hotkey2, F::Option, QStringLiteral("hotkey2"), T::Int, 0, D::Hotkey, 0, 43, 31, false},
        {K::Hotkey5, F::Option, QStringLiteral("hotkey5"), T::Int, 0, D::Hotkey, 0, 44, 32, false},
        {K::Hotkey6, F::Option, QStringLiteral("hotkey6"), T::Int, 0, D::Hotkey, 0, 45, 33, false},
        {K::Hotkey7, F::Option, QStringLiteral("hotkey7"), T::Int, 0, D::Hotkey, 0, 46, 34, false},
        {K::Hotkey8, F::Option, QStringLiteral("hotkey8"), T::Int, 0, D::Hotkey, 0, 47, 35, false},
        {K::Hotkey12, F::Option, QStringLiteral("hotkey12"), T::Int, 0, D::Hotkey, 0, 48, 36, false},
        {K::Hotkey13, F::Option, QStringLiteral("hotkey13"), T::Int, 0, D::Hotkey, 0, 49, 37, false},
        {K::Hotkey14, F::Option, QStringLiteral("hotkey14"), T::Int, 0, D::Hotkey, 0, 50, 38, false},
        {K::Tvjh, F::Option, QStringLiteral("tvjh"), T::String, QString(), D::Free, 0, 61, 55, false},
        {K::KindleDrive, F::Kindle, QStringLiteral("drive"), T::String, QStringLiteral("F:\\"), D::Free, 0, 1, 1, false},
        {K::KindleSys, F::Kindle, QStringLiteral("kindlesys"), T::Int, 2, D::Choice, 3, 2, 2, true},
        {K::KindleDirect, F::Kindle, QStringLiteral("direct"), T::String, QString(), D::Free, 0, 3, 3, false},
        {K::KindleLocal, F::Kindle, QStringLiteral("local"), T::String, QString(), D::Free, 0, 4, 4, false},
        {K::KindleOpen, F::Kindle, QStringLiteral("open"), T::Bool, false, D::Free, 0, 5, 5, false},
        {K::QrOpenFolder, F::None, QStringLiteral(""), T::Bool, false, D::Free, 0, 0, 0, false},
    };
}

} // namespace

const QList<SettingEntry> &SettingsSchema::entries()
{
    static const QList<SettingEntry> table = buildEntries();
    return table;
}

const SettingEntry &SettingsSchema::entry(SettingKey key)
{
    static const QList<const SettingEntry *> byKey = [] {
        QList<const SettingEntry *> index(keyCount, nullptr);
        for (const SettingEntry &row : entries()) {
            if (!index[int(row.key)])
                index[int(row.key)] = &row;
        }
        return index;
    }();
    return *byKey.at(int(key));
}

SettingType SettingsSchema::type(SettingKey key)
{
    return entry(key).type;
}

QVariant SettingsSchema::designDefault(SettingKey key)
{
    if (key == SettingKey::Record)
        return Paths::kesFile(QStringLiteral("Records"));
    if (key == SettingKey::Qrt)
        return Paths::kesFile(QStringLiteral("QRcode"));
    return entry(key).designDefault;
}

QList<SettingEntry> SettingsSchema::loadOrder(SettingsFile file)
{
    QList<SettingEntry> rows;
    for (const SettingEntry &row : entries()) {
        if (row.file == file && row.loadPos > 0)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](const SettingEntry &a, const SettingEntry &b) { return a.loadPos < b.loadPos; });
    return rows;
}

QList<SettingEntry> SettingsSchema::saveOrder(SettingsFile file)
{
    QList<SettingEntry> rows;
    for (const SettingEntry &row : entries()) {
        if (row.file == file && row.savePos > 0)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](const SettingEntry &a, const SettingEntry &b) { return a.savePos < b.savePos; });
    return rows;
}

QString SettingsSchema::fileName(SettingsFile file)
{
    switch (file) {
    case SettingsFile::Option:
        return QStringLiteral("option.dat");
    case SettingsFile::Kindle:
        return QStringLiteral("kindle.dat");
    case SettingsFile::None:
        break;
    }
    return QString();
}

} // namespace kes
