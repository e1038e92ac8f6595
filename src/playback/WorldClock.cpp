/*
 * Looks up an hour offset for a country name and formats the shifted local time for the
 * world-clock hint. countries() builds its table once, offsetOf() scans it, and hint() relies on
 * offsetOf() to choose between a shifted, country-labelled time and the unshifted time labelled as
 * Beijing time. Offsets may be fractional, such as -4.5 or -1.5, so hint() turns them into whole
 * seconds before shifting the clock.
 */
#include "playback/WorldClock.h"

#include <cmath>

namespace kes {

const QList<WorldClock::Country> &WorldClock::countries()
{
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // thread-safe. Returning a reference means callers never copy the list. Names must match a
    // station's country text exactly, because offsetOf() compares with ==.
    static const QList<Country> table = {
        {QStringLiteral("阿根廷"), -11},    {QStringLiteral("爱尔兰"), -8},   {QStringLiteral("澳大利亚"), 3},
        {QStringLiteral("巴基斯坦"), -3},   {QStringLiteral("巴勒斯坦"), -6}, {QStringLiteral("巴西"), -10},
        {QStringLiteral("比利时"), -7},     {QStringLiteral("波兰"), -7},     {QStringLiteral("德国"), -8},
        {QStringLiteral("俄罗斯"), -6},     {QStringLiteral("法国"), -7},     {QStringLiteral("芬兰"), -6},
        {QStringLiteral("关岛"), 2},        {QStringLiteral("韩国"), 1},      {QStringLiteral("荷兰"), -7},
        {QStringLiteral("加拿大"), -13},    {QStringLiteral("柬埔寨"), -1},   {QStringLiteral("科威特"), -3},
        {QStringLiteral("老挝"), -1},       {QStringLiteral("罗马尼亚"), -6}, {QStringLiteral("马来西亚"), 0},
        {QStringLiteral("美国"), -13},      {QStringLiteral("蒙古"), -1},     {QStringLiteral("孟加拉国"), -2},
        {QStringLiteral("墨西哥"), -14},    {QStringLiteral("南非"), -6},     {QStringLiteral("挪威"), -7},
        {QStringLiteral("日本"), 1},        {QStringLiteral("瑞典"), -7},     {QStringLiteral("瑞士"), -7},
        {QStringLiteral("沙特阿拉伯"), -5}, {QStringLiteral("斯洛伐克"), -7}, {QStringLiteral("泰国"), -1},
        {QStringLiteral("土耳其"), -5},     {QStringLiteral("乌克兰"), -6},   {QStringLiteral("乌拉圭"), -11},
        {QStringLiteral("西班牙"), -7},     {QStringLiteral("希腊"), -6},     {QStringLiteral("新加坡"), 0},
        {QStringLiteral("新西兰"), 5},      {QStringLiteral("匈牙利"), -7},   {QStringLiteral("以色列"), -6},
        {QStringLiteral("意大利"), -7},     {QStringLiteral("印度"), -3},     {QStringLiteral("印尼"), -1},
        {QStringLiteral("英国"), -8},       {QStringLiteral("越南"), -1},     {QStringLiteral("中国含港澳台"), 0},
        {QStringLiteral("葡萄牙"), -8},     {QStringLiteral("埃及"), -6},     {QStringLiteral("尼日利亚"), -7},
        {QStringLiteral("摩洛哥"), -7},     {QStringLiteral("肯尼亚"), -8},   {QStringLiteral("莫桑比克"), -6},
        {QStringLiteral("伊拉克"), -6},     {QStringLiteral("伊朗"), -5},     {QStringLiteral("尼泊尔"), -4.5},
        {QStringLiteral("保加利亚"), -2.5}, {QStringLiteral("突尼斯"), -6},   {QStringLiteral("丹麦"), -7},
        {QStringLiteral("捷克"), -7},       {QStringLiteral("奥地利"), -7},   {QStringLiteral("缅甸"), -7},
        {QStringLiteral("菲律宾"), -1.5},   {QStringLiteral("朝鲜"), 0},      {QStringLiteral("古巴"), 1},
        {QStringLiteral("哥伦比亚"), -13},  {QStringLiteral("巴拉圭"), -13},  {QStringLiteral("秘鲁"), -12},
        {QStringLiteral("冰岛"), -13},
    };
    return table;
}

std::optional<double> WorldClock::offsetOf(const QString &country)
{
    // This is a linear scan, so the first entry with an equal name wins.
    for (const Country &entry : countries())
        if (entry.name == country)
            return entry.hours;
    return std::nullopt;
}

QString WorldClock::hint(const QString &country, const QDateTime &now)
{
    const std::optional<double> hours = offsetOf(country);
    // An unlisted or empty country gets no shift at all.
    if (!hours)
        return QStringLiteral("北京时间: ") + now.time().toString(QStringLiteral("hh:mm"));
    // Rounding, not truncating, keeps fractional hours exact: -4.5 gives -16200 seconds, and -1.5
    // gives -5400.
    const qint64 shift = std::llround(*hours * 3600);
    // QTime::addSecs wraps around midnight and the date is dropped. For example, 02:00 with -8
    // hours shows 18:00. The cast to int is enough for shifts of at most 14 hours.
    return country + QStringLiteral("当地时间: ") + now.time().addSecs(int(shift)).toString(QStringLiteral("hh:mm"));
}

} // namespace kes
