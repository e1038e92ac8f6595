#pragma once

#include "net/TransferTask.h"
#include "scheduler/PlanBook.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kes {

class Services;

// Meditation plans without widgets: where the music lives and where its
// archive comes from (services.ini), the downloaded track list and its file
// Kes/med.txt, the mode list, and the plan each start button creates: a new
// row that plays the chosen track and then shuts down or sleeps.
class MeditationPlans {
public:
    // What the meditation page holds when a start button is pressed.
    struct Request {
        QString track;        // as listed: a path relative to the music folder
        QString startMinutes; // "分钟后开始", or the button's own minutes
        QString endMinutes;   // "分钟后"
        QString action;       // completion action from the mode list
        QString cycle;        // "周期" of the normal page
        QString kind;         // "计划类型" of the normal page
    };

    explicit MeditationPlans(const Services &services);

    // The music folder: "[meditation] folder" inside the user data folder
    // ("Meditation" when not named).
    QString musicFolder() const { return m_folder; }
    // "[meditation] archive", else the product site's "/voan/music.zip".
    QString archiveAddress() const { return m_archive; }
    // Where the archive is kept while it is unpacked.
    static QString archivePath();
    // A new mail to "[mail] support" with the subject "我要提交冥想音乐！".
    QUrl submitMailUrl() const;

    // The mode list and the completion action each mode sets.
    static QStringList modes();
    static QString actionForMode(const QString &mode);
    // Hint of "开始执行": the start minutes followed by " 分钟后开始执行".
    static QString startHint(const QString &startMinutes) { return startMinutes + QStringLiteral(" 分钟后开始执行"); }
    static QString explanation();
    static QString downloadError() { return QStringLiteral("下载出错,请稍后在试！"); }

    // The track list kept in Kes/med.txt, one name a line.
    static QStringList loadList();
    static bool saveList(const QStringList &tracks);
    // The "*.mp3" files in the music folder and its subfolders, relative to it.
    QStringList tracksOnDisk() const;
    QString trackPath(const QString &track) const;

    // Downloads the archive and unpacks it into the music folder (on a
    // worker: TransferTask runs it); the archive is deleted afterwards.
    TransferTask::Job downloadJob() const;

    // Checks the request and gives the plan to add, or the warning to show
    // (false): "冥想音乐、开始及结束时间不能为空哦！" for empty fields, the number
    // conversion's error for minutes that are no 32-bit integer.
    bool planFor(const Request &request, const QDateTime &now, PlanBook::Entry &entry, QString &problem) const;
    // The new row's other fields.
    QList<std::pair<Field, QString>> rowTexts(const Request &request) const;

private:
    QString m_folder;
    QString m_archive;
    QString m_mail;
};

} // namespace kes
