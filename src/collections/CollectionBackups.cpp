/*
 * Backs up, restores and deletes the favourites and user-defined station collections as .cds
 * files. backup filters the table's view rows by kind, saves them, and records the path with a
 * timestamped label in the settings; smartImport reads that recorded path back, while manualImport
 * asks the user for a file. Both merge the file's rows into the table through ImportByName, with
 * the copied fields chosen by importParameters. Each outcome is reported through the current
 * Prompter, and goToNode, when set, moves the tree's selection before and after the work.
 */
#include "collections/CollectionBackups.h"

#include "catalogue/CdsFormat.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kes {

namespace {

using Kind = CollectionBackups::Kind;
using Place = CollectionBackups::Place;

SettingKey pathKey(Kind kind)
{
    // Favourites have their own key; any other kind uses the custom stations key, and labelKey
    // below follows the same split.
    return kind == Kind::Favourites ? SettingKey::FavouritesBackupFile : SettingKey::CustomStationsBackupFile;
}

SettingKey labelKey(Kind kind)
{
    return kind == Kind::Favourites ? SettingKey::FavouritesBackupTime : SettingKey::CustomStationsBackupTime;
}

void show(const QString &text, Prompter::Icon icon, bool topmost = false)
{
    Prompter::current().show({text, QStringLiteral("Kestrune"), icon, Prompter::Buttons::Ok, topmost});
}

QString counted(const QString &prefix, int count)
{
    return prefix + QString::number(count) + QStringLiteral("条记录！");
}

bool belongs(const Station &row, Kind kind)
{
    // A favourite is marked in its own field, while a user station is recognised by its category.
    return kind == Kind::Favourites ? row.text(Field::Favourite) == Vocab::kFavouriteMark
                                    : row.text(Field::Category) == Vocab::kUserDefined;
}

// Shown when the recorded backup file is gone or is not a station table.
QString unreadableBackupText(const QString &path, const QString &reason)
{
    return QStringLiteral("导入失败，备份文件无法读取：") + path + QStringLiteral("\n") + reason;
}

// The fields every import copies; importParameters and previewParameters append further fields to
// this list.
const QList<Field> kNineFields
    = {Field::Name,    Field::Country, Field::Category,      Field::BitRate,    Field::Language,
       Field::Address, Field::Weibo,   Field::ListenAddress, Field::StationKind};

} // namespace

CollectionBackups::CollectionBackups(StationTable &table, Settings &settings)
    : m_table(table)
    , m_settings(settings)
{
}

QString CollectionBackups::latestBackup(Kind kind) const
{
    return m_settings.stringValue(pathKey(kind));
}

QString CollectionBackups::latestBackupLabel(Kind kind) const
{
    return m_settings.stringValue(labelKey(kind));
}

QString CollectionBackups::dialogFilter(Kind kind, Place place, bool forImport)
{
    if (kind == Kind::Favourites)
        return QStringLiteral("Kestrune 收藏夹文件 (*.cds)");
    if (forImport && place == Place::MainWindow)
        return QStringLiteral("KES用户自定义文件 (*.cds)");
    return QStringLiteral("Kestrune 用户自定义电台 (*.cds)");
}

// Replaces the last extension or adds one: b.txt and b both become b.cds, while b.tar.gz becomes
// b.tar.cds.
QString CollectionBackups::withCdsExtension(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    return info.dir().filePath(base + QStringLiteral(".cds"));
}

ImportByName::Parameters CollectionBackups::importParameters(Kind kind, bool smart)
{
    ImportByName::Parameters parameters;
    parameters.copied = kNineFields;
    // Smart import of favourites also copies the file's favourite mark and group; manual import
    // takes only the group and marks every new row favourite instead.
    if (kind == Kind::Favourites) {
        parameters.found = ImportByName::FoundAction::Favourite;
        if (smart) {
            parameters.copied << Field::Favourite << Field::Group;
        } else {
            // The file's 收藏 is not read: every new row is a favourite.
            parameters.copied << Field::Group;
            parameters.markFavourite = true;
        }
    } else {
        // For user stations, VideoKind is copied only by manual import.
        parameters.copied << Field::Favourite;
        if (!smart)
            parameters.copied << Field::VideoKind;
    }
    return parameters;
}

ImportByName::Parameters CollectionBackups::previewParameters()
{
    ImportByName::Parameters parameters;
    // Preview import copies VideoKind and Custom2 as well and uses the FavouriteOnly action for
    // rows already found.
    parameters.found = ImportByName::FoundAction::FavouriteOnly;
    parameters.copied = kNineFields;
    parameters.copied << Field::VideoKind << Field::Custom2;
    return parameters;
}

void CollectionBackups::selectNode(const QString &text)
{
    if (goToNode)
        goToNode(text);
}

void CollectionBackups::backup(Kind kind, Place place)
{
    selectNode(kind == Kind::Favourites ? NodeTexts::Favourites : NodeTexts::UserDefined);
    // Pending edits are posted before the rows are read, so the backup includes them.
    m_table.post();
    std::vector<Station> rows;
    for (int i = 0; i < m_table.count(); ++i) {
        if (belongs(m_table.viewRow(i), kind))
            rows.push_back(m_table.viewRow(i));
    }
    // Cancelling the dialog ends silently; nothing is written or recorded.
    const QString chosen = Prompter::current().saveFileName(QString(), QString(), dialogFilter(kind, place, false));
    if (chosen.isEmpty())
        return;
    const QString path = withCdsExtension(chosen);
    QString error;
    if (!CdsFormat::save(path, rows, &error)) {
        show(QStringLiteral("备份失败，无法写入文件：") + path + QStringLiteral("\n") + error, Prompter::Icon::Warning);
        return;
    }
    const int count = static_cast<int>(rows.size());
    show(kind == Kind::Favourites ? counted(QStringLiteral("收藏夹备份成功,共保存了"), count)
                                  : counted(QStringLiteral("自定义电台备份成功,共备份了"), count),
         Prompter::Icon::Question);
    // Recorded only after the file was written, so a failed save keeps the previous record.
    recordBackup(kind, path);
    // Only this case saves the settings right away; the other cases only set the new values.
    if (kind == Kind::UserStations && place == Place::MainWindow)
        saveAndReadSettings();
}

void CollectionBackups::recordBackup(Kind kind, const QString &path)
{
    m_settings.setValue(pathKey(kind), path);
    const QString label
        = QStringLiteral("最后备份于: ") + Clock::current().now().toString(QStringLiteral("yyyy-MM-dd-HH:mm:ss"));
    m_settings.setValue(labelKey(kind), label);
}

void CollectionBackups::saveAndReadSettings()
{
    // Settings are read back only when the save succeeded.
    if (m_settings.save())
        m_settings.load();
}

bool CollectionBackups::smartImport(Kind kind)
{
    const bool favourites = kind == Kind::Favourites;
    if (favourites)
        selectNode(NodeTexts::Favourites);
    const QString path = latestBackup(kind);
    // No recorded path means no backup was made, or it was deleted by deleteLatestBackup.
    if (path.isEmpty()) {
        show(favourites ? QStringLiteral("导入失败，未找到收藏夹文件，请手工导入！")
                        : QStringLiteral("导入失败，未找到备份文件，请手工导入！"),
             Prompter::Icon::Warning);
        return false;
    }
    std::vector<Station> fileRows;
    QString error;
    if (!ImportByName::loadFile(path, &fileRows, &error)) {
        show(unreadableBackupText(path, error), Prompter::Icon::Warning);
        return false;
    }
    // Smart parameters, unlike the manual import below.
    const ImportByName::Result result = ImportByName::merge(m_table, fileRows, importParameters(kind, true));
    if (!result.ok) {
        show(QStringLiteral("智能导入失败，发生未知错误，或请稍后再试！"), Prompter::Icon::Warning);
        return false;
    }
    // The count shown is result.fileRows.
    show(favourites ? counted(QStringLiteral("收藏夹导入成功,共导入了"), result.fileRows)
                    : counted(QStringLiteral("自定义电台导入成功,共导入了"), result.fileRows),
         Prompter::Icon::Information);
    // Ends on the favourites node for both kinds.
    selectNode(NodeTexts::Favourites);
    return true;
}

bool CollectionBackups::manualImport(Kind kind, Place place)
{
    const bool favourites = kind == Kind::Favourites;
    selectNode(NodeTexts::AllStations);
    const QString failure = favourites
                                ? QStringLiteral("收藏夹导入失败，发生未知错误，请检查系统是否已联网或请稍后再试！")
                                : QStringLiteral("导入失败，发生未知错误，或请稍后再试！");
    const QString path = Prompter::current().openFileName(QString(), QString(), dialogFilter(kind, place, true));
    // Cancelling the file dialog gets the same failure message as a failed load or merge.
    if (path.isEmpty()) {
        show(failure, Prompter::Icon::Warning);
        return false;
    }
    std::vector<Station> fileRows;
    QString error;
    ImportByName::Result result;
    // merge runs only when the file loaded; the load error text is never shown here.
    if (ImportByName::loadFile(path, &fileRows, &error))
        result = ImportByName::merge(m_table, fileRows, importParameters(kind, false));
    if (!result.ok) {
        show(failure, Prompter::Icon::Warning);
        return false;
    }
    show(favourites ? counted(QStringLiteral("收藏夹同步成功,共导入了"), result.fileRows)
                    : counted(QStringLiteral("手动导入自定义电台成功,共导入了"), result.fileRows),
         favourites ? Prompter::Icon::Question : Prompter::Icon::Information);
    // For user stations opened outside the main window, the all stations node stays selected.
    if (favourites || place == Place::MainWindow)
        selectNode(NodeTexts::Favourites);
    return true;
}

QString CollectionBackups::backupNotFoundText(Kind kind) const
{
    return kind == Kind::Favourites ? QStringLiteral("未找到收藏夹文件，请查看路径或者文件是否有效。")
                                    : QStringLiteral("未找到自定义文件，请查看路径或者文件是否有效。");
}

void CollectionBackups::deleteLatestBackup(Kind kind)
{
    const QString path = latestBackup(kind);
    if (path.isEmpty()) {
        show(backupNotFoundText(kind), Prompter::Icon::Information);
        return;
    }
    const Prompter::Answer answer
        = Prompter::current().show({QStringLiteral("是否决定删除此备份文件?"), QStringLiteral("Kestrune"),
                                    Prompter::Icon::Question, Prompter::Buttons::OkCancel, true});
    if (answer != Prompter::Answer::Ok)
        return;
    QFile::remove(path); // a file already gone is no reason to keep the record
    // With the path cleared, smartImport, mayPreview and this method all report that no backup
    // exists until the next backup.
    m_settings.setValue(labelKey(kind), QStringLiteral("暂无备份信息："));
    m_settings.setValue(pathKey(kind), QString());
    saveAndReadSettings();
}

bool CollectionBackups::mayPreview(Kind kind)
{
    if (!latestBackup(kind).isEmpty())
        return true;
    show(backupNotFoundText(kind), Prompter::Icon::Information);
    return false;
}

bool CollectionBackups::importPreviewed(const QString &path)
{
    if (path.isEmpty()) {
        show(QStringLiteral("导入出错，请稍后再试。"), Prompter::Icon::Information);
        return false;
    }
    selectNode(NodeTexts::AllStations);
    // run receives the path itself; the rows are not loaded beforehand here as they are in
    // smartImport and manualImport.
    const ImportByName::Result result = ImportByName::run(m_table, path, previewParameters());
    if (!result.ok) {
        show(QStringLiteral("导入失败，发生未知错误，或请稍后再试！"), Prompter::Icon::Warning);
        return false;
    }
    show(counted(QStringLiteral("数据导入成功,共导入了"), result.fileRows), Prompter::Icon::Information);
    return true;
}

} // namespace kes
