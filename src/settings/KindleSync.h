#pragma once

#include <QList>
#include <QString>

namespace kes {

class Settings;

// The e-reader page's commands without widgets: finding the reader among the
// mounted volumes, saving the reader settings and the local sync that copies
// the local e-book folder onto the reader.
class KindleSync {
public:
    struct Volume {
        QString root;  // mount point, the stored "drive" text
        QString label; // volume label; empty when it cannot be read
    };
    static QString readerLabel() { return QStringLiteral("Kindle"); }

    // The mounted, readable volumes in the system's order.
    static QList<Volume> mountedVolumes();
    // The first volume labelled "Kindle"; empty when there is none.
    static QString findReader(const QList<Volume> &volumes);
    // "智能识别 Kindle": the reader's volume becomes the drive (balloon), or the
    // user is told to connect it by hand. True when found.
    static bool detect(Settings &settings, const QList<Volume> &volumes);
    // "保存 Kindle 设置": saves and reloads kindle.dat when the target folder
    // exists, else asks to reconnect the reader or to set the folder again.
    static bool saveChoice(Settings &settings);
    // "本地同步": saves and reloads kindle.dat, then copies the local folder
    // into the target and tells the outcome.
    static bool localSync(Settings &settings);

    // Copies every entry of `source` into `destination` (created when
    // missing), sub-folders recursively; existing files are replaced.
    // Symbolic links to folders are not followed. False with a reason in
    // `error` when anything could not be copied.
    static bool copyDirectory(const QString &source, const QString &destination, QString *error = nullptr);

private:
    static bool saveAndReload(Settings &settings);
};

} // namespace kes
