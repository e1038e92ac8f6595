/*
 * Handles each opened or dropped item in order. A network address is found or added as a user
 * station through UserStations and queued to play. A playlist file is imported through
 * PlaylistTransfer. Anything else goes through DroppedFiles, whose play and preview actions are
 * carried over.
 */
#include "collections/OpenedItems.h"

#include "catalogue/StationTable.h"
#include "collections/Playlist.h"
#include "collections/PlaylistTransfer.h"
#include "collections/UserStations.h"
#include "platform/Prompter.h"
#include "playback/DroppedFiles.h"

#include <QUrl>

namespace kes {

QStringList OpenedItems::streamSchemes()
{
    return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mms"),
            QStringLiteral("mmsh"), QStringLiteral("rtmp"),  QStringLiteral("rtsp")};
}

QList<OpenedItems::Action> OpenedItems::handle(StationTable &table, const QStringList &items)
{
    QList<Action> actions;
    for (const QString &item : items) {
        const QUrl url(item);
        // An address needs a listed scheme, compared in lower case, and a non-empty host. When the
        // station lookup fails, its error is shown and nothing is queued. rtp is not among these
        // schemes, though playlist entries accept it.
        if (streamSchemes().contains(url.scheme().toLower()) && !url.host().isEmpty()) {
            QString error;
            const QString name = UserStations::stationFor(table, url.toString(QUrl::FullyEncoded), &error);
            if (name.isEmpty())
                Prompter::current().error(QStringLiteral("电台数据保存失败：") + error, QStringLiteral("Kestrune"),
                                          true);
            else
                actions.append({Action::Kind::Play, name});
            continue;
        }
        const QString path = url.isLocalFile() ? url.toLocalFile() : item;
        if (Playlist::isPlaylistPath(path)) {
            PlaylistTransfer::importFile(table, path);
            continue;
        }
        for (const DroppedFiles::Action &dropped : DroppedFiles::handle(table, {path})) {
            actions.append(
                {dropped.kind == DroppedFiles::Action::Kind::Play ? Action::Kind::Play : Action::Kind::Preview,
                 dropped.value});
        }
    }
    return actions;
}

} // namespace kes
