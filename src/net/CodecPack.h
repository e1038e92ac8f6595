#pragma once

#include <QString>

namespace kes {

class Services;

// The codec pack that TV playback once needed: a folder named in services.ini
// ("[codecs] folder", absolute or inside the user data folder) and the archive
// that fills it ("[codecs] archive"). libmpv carries its own decoders, so with
// no folder named the pack is complete.
class CodecPack {
public:
    // The codec folder, empty when none is configured.
    static QString folder(const Services &services);
    static QString archiveAddress(const Services &services);

    // Entries below `path`, through all subfolders: every file counts one,
    // every folder one plus its own entries.
    static int countEntries(const QString &path);
    // More than 19 entries in the codec folder, or no folder configured.
    static bool isComplete(const Services &services);
    static bool isComplete();

    // The message shown before the installer starts.
    static QString incompleteMessage();
    // Starts the installer program from the installation folder, detached.
    static bool launchInstaller();
    // Before TV starts: true when the pack is complete. Otherwise tells the
    // user (incompleteMessage(), topmost), starts the installer and returns
    // false: the caller then hides its window and minimises the program,
    // which the installer ends.
    static bool checkBeforeTv(const Services &services);
};

} // namespace kes
