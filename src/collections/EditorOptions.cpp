/*
 * Loads and saves the editor's six option flags in one ini section, each under its own short key.
 * load passes each draft value as the default, so an option keeps its value when its key is
 * absent.
 */
#include "collections/EditorOptions.h"

#include "settings/IniFile.h"

namespace kes {

namespace {
// load and save share this section, so their key names must stay paired.
const QString Section = QStringLiteral("info");
} // namespace

void EditorOptions::load(const QString &path, StationDraft &draft)
{
    const IniFile ini(path);
    draft.mail = ini.readBool(Section, QStringLiteral("edit"), draft.mail);
    draft.overwrite = ini.readBool(Section, QStringLiteral("over"), draft.overwrite);
    draft.favourite = ini.readBool(Section, QStringLiteral("favourite"), draft.favourite);
    draft.play = ini.readBool(Section, QStringLiteral("play"), draft.play);
    draft.inGroup = ini.readBool(Section, QStringLiteral("group"), draft.inGroup);
    draft.testAfterPaste = ini.readBool(Section, QStringLiteral("paste"), draft.testAfterPaste);
}

bool EditorOptions::save(const QString &path, const StationDraft &draft)
{
    IniFile ini(path);
    ini.writeBool(Section, QStringLiteral("edit"), draft.mail);
    ini.writeBool(Section, QStringLiteral("over"), draft.overwrite);
    ini.writeBool(Section, QStringLiteral("favourite"), draft.favourite);
    ini.writeBool(Section, QStringLiteral("play"), draft.play);
    ini.writeBool(Section, QStringLiteral("group"), draft.inGroup);
    ini.writeBool(Section, QStringLiteral("paste"), draft.testAfterPaste);
    // Writes only change the IniFile object; save() puts them on disk, and its result is returned.
    return ini.save();
}

} // namespace kes
