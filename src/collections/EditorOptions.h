#pragma once

#include "collections/StationDraft.h"

#include <QString>

namespace kes {

// The editor's remembered options, file add.dat in the user data folder
// (section "info", Booleans as "1"/"0"). A missing key leaves an option as it is.
class EditorOptions {
public:
    static inline const QString FileName = QStringLiteral("add.dat");
    static void load(const QString &path, StationDraft &draft);
    static bool save(const QString &path, const StationDraft &draft);
};

} // namespace kes
