#pragma once

#include <QString>

#include <optional>

namespace kes {

class StationTable;

// The selected station's fields as the play commands and many other parts
// read them, copied from the station table's current row by the selection
// handling (a click on a row, and every command that plays a row).
class Selection {
public:
    QString country;       // 电台国家
    QString region;        // 自定义2
    QString category;      // 电台类别
    QString address;       // 电台地址
    QString videoKind;     // 视频类型
    QString name;          // 电台名称
    QString listenAddress; // 电台网址 (the sound of a TV station, HLS)
    QString kind;          // 电台类型
    // What the player opens: the address of the last audio row selected (a
    // TV row leaves it as it was).
    QString playAddress;

    // The selection handling. In listen-to-TV mode a TV row with an HLS sound
    // address is rewritten in the table (left in edit, posted by the next
    // commit) into an audio station that plays that address.
    void refresh(StationTable &table, bool listenToTvMode);

    bool isAudio() const;   // 电台类型 is 普通电台
    bool isTvVideo() const; // 视频类型 is 电视台

    // The favourite button and menu item for the current row's 收藏 mark;
    // none when the mark is neither "★" nor empty.
    struct FavouriteView {
        int buttonPicture;
        QString hint; // also the grid menu item's text
    };
    static std::optional<FavouriteView> favouriteView(const QString &mark);
};

} // namespace kes
