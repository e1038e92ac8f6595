#pragma once

#include <QString>

namespace kes {

// What the custom station editor holds: its boxes, the chosen type and the
// options. Texts are as typed (the add mode trims them when it saves).
struct StationDraft {
    enum Type {
        NoType = -1,
        Audio = 0,
        Tv = 1
    };

    int type = Audio;
    QString name;
    QString address;
    QString country;
    QString region; // "自定义2", only for TV stations
    QString language;
    QString bitRate;
    QString weibo;         // web site
    QString listenAddress; // TV listening address, "电台网址"
    QString group;         // the group list's text

    bool favourite = true;  // "添加到收藏夹"
    bool play = false;      // "添加 | 修改后直接播放"
    bool mail = false;      // "添加 | 修改电台的同时提交给软件作者"
    bool inGroup = false;   // "添加到下列分组中:"
    bool overwrite = false; // "覆盖原电台内容 (警告！此项操作不能撤回)"
    bool testAfterPaste = false;
};

} // namespace kes
