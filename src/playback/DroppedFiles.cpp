/*
 * Sorts dropped paths with TransportRules::dropKind: import files become Import actions, media
 * files are saved as new station rows and queued to play by name, and anything else brings up an
 * error prompt. Each media row is committed as it is met, so rows before a failed commit stay
 * saved.
 */
#include "playback/DroppedFiles.h"

#include "catalogue/StationTable.h"
#include "platform/Prompter.h"
#include "playback/TransportRules.h"

#include <QFileInfo>

namespace kes {

// The row's name is the same droppedStationName that handle queues, which is how the later
// play-by-name finds this row; country, category, bit rate and kind are fixed values.
bool DroppedFiles::appendMediaStation(StationTable &table, const QString &path)
{
    table.append();
    table.setText(Field::Name, TransportRules::droppedStationName(path));
    table.setText(Field::Country, QStringLiteral("中国"));
    table.setText(Field::Category, Vocab::kUserDefined);
    table.setText(Field::BitRate, QStringLiteral("64kbps"));
    table.setText(Field::Address, QFileInfo(path).absoluteFilePath().trimmed());
    table.setText(Field::StationKind, Vocab::kAudioStation);
    return table.commitAndReload();
}

QList<DroppedFiles::Action> DroppedFiles::handle(StationTable &table, const QStringList &paths)
{
    QList<Action> actions;
    for (const QString &path : paths) {
        switch (TransportRules::dropKind(path)) {
        case TransportRules::DropKind::Import: actions.append({Action::Kind::Import, path}); break;
        case TransportRules::DropKind::Media:
            if (!appendMediaStation(table, path)) {
                // The row is in the table but not on disk: it still plays, and the user is told.
                Prompter::current().error(QStringLiteral("电台数据保存失败：") + table.errorString(),
                                          QStringLiteral("Kestrune"), true);
            }
            // Play is queued even after a failed commit, since the row is still in the table.
            actions.append({Action::Kind::Play, TransportRules::droppedStationName(path)});
            break;
        case TransportRules::DropKind::Unsupported:
            Prompter::current().error(TransportRules::unsupportedDropMessage(), QStringLiteral("Kestrune"), true);
            break;
        }
    }
    return actions;
}

} // namespace kes
