#pragma once

#include <QString>

namespace kes {

// Brings the user data folder into shape at start: the folder and its Kes
// folder exist, and the station table and category tree files are copied from
// the installation when the user has none. A user's file is never replaced,
// except that a file which cannot be read is first kept aside under a new name.
class UserDataSeeder {
public:
    // Creates the folders and copies rd.cds / rd.dat when missing. A folder
    // without settings yet (a first start) gets the settings to start with the
    // window shown. A failed copy is not an error here: loading reports a
    // missing file.
    static void seedMissing();

    // Renames a broken user file to "<name>.broken-<yyyyMMdd-hhmmss>" and copies
    // the installation's seed in its place. Returns the name the broken file
    // now has (empty when it could not be moved).
    static QString replaceWithSeed(const QString &fileName);
};

} // namespace kes
