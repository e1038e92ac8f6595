/*
 * Copies the table's current row into plain fields that other commands read, can rewrite a TV row
 * into an audio row in the table, and maps a favourite mark to its button picture and hint.
 */
#include "playback/Selection.h"

#include "catalogue/StationTable.h"

namespace kes {

void Selection::refresh(StationTable &table, bool listenToTvMode)
{
    country = table.text(Field::Country);
    region = table.text(Field::Custom2);
    category = table.text(Field::Category);
    address = table.text(Field::Address);
    videoKind = table.text(Field::VideoKind);
    name = table.text(Field::Name);
    listenAddress = table.text(Field::ListenAddress);
    kind = table.text(Field::StationKind);

    // The fields above are copied before this rewrite, so kind, videoKind and address keep the
    // row's earlier values, while playAddress below reads the rewritten row and gets the listen
    // address.
    if (listenToTvMode && listenAddress.contains(QLatin1String(".m3u8"), Qt::CaseInsensitive)) {
        table.setText(Field::VideoKind, QString());
        table.setText(Field::StationKind, Vocab::kAudioStation);
        table.setText(Field::Address, listenAddress);
    }
    if (table.text(Field::StationKind) == Vocab::kAudioStation)
        playAddress = table.text(Field::Address);
}

bool Selection::isAudio() const
{
    return kind == Vocab::kAudioStation;
}

bool Selection::isTvVideo() const
{
    return videoKind == Vocab::kTvStation;
}

std::optional<Selection::FavouriteView> Selection::favouriteView(const QString &mark)
{
    if (mark == Vocab::kFavouriteMark)
        return FavouriteView{5, QStringLiteral("取消收藏")};
    if (mark.isEmpty())
        return FavouriteView{4, QStringLiteral("添加收藏")};
    return std::nullopt;
}

} // namespace kes
