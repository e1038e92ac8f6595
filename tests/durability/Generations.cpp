/*
 * Builds one generation of every user data file through the program's own savers, with content
 * that names the generation number so that two generations never give the same bytes. write points
 * the program's data folder at dataDir through the environment and creates the station table file
 * when it is missing. It then commits the station rows, saves the category tree, the settings and
 * the preset slots, and stops at the first failure with its error text. relativePath gives each
 * file's place under dataDir.
 */
#include "Generations.h"

#include "catalogue/StationTable.h"
#include "catalogue/TreeFile.h"
#include "playback/PresetSlots.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>

using namespace kes;

namespace Generations {

namespace {

// A table large enough that a save takes a while (a kill lands mid-write).
std::vector<Station> stationRows(int gen)
{
    // Each row carries gen in its name, address and interval, so the saved table differs from one
    // generation to the next.
    std::vector<Station> rows(400);
    for (int i = 0; i < int(rows.size()); ++i) {
        rows[i].setText(Field::Name, QStringLiteral("电台 %1-%2").arg(gen).arg(i));
        rows[i].setText(Field::Address, QStringLiteral("http://127.0.0.1/%1/%2.mp3").arg(gen).arg(i));
        rows[i].setText(Field::Country, QStringLiteral("中国"));
        rows[i].setInterval(gen);
    }
    return rows;
}

CategoryTree tree(int gen)
{
    CategoryTree tree;
    // One root with 200 children, so a loader sees 201 nodes.
    TreeNode *root = tree.appendRoot(QStringLiteral("所有电台 %1").arg(gen));
    for (int i = 0; i < 200; ++i)
        root->appendChild(QStringLiteral("类别 %1-%2").arg(gen).arg(i));
    return tree;
}

} // namespace

QString relativePath(File file)
{
    switch (file) {
    case StationTable: return QStringLiteral("rd.cds");
    case Tree: return QStringLiteral("rd.dat");
    case Options: return QStringLiteral("option.dat");
    case Presets: return QStringLiteral("Kes/channel.dat");
    // FileCount only counts the files and has no path, so it falls through to the empty string.
    case FileCount: break;
    }
    return {};
}

bool write(const QString &dataDir, int gen, QString *error)
{
    // Set before the Settings object below is made, so its save lands under dataDir.
    qputenv("KESTRUNE_DATA_DIR", dataDir.toLocal8Bit());
    QDir(dataDir).mkpath(QStringLiteral("Kes"));
    const QString cds = dataDir + u'/' + relativePath(StationTable);

    kes::StationTable table;
    // The table is loaded before it is committed, and on the first generation there is no file
    // yet, so an empty table is saved first to create one.
    if (!QFile::exists(cds) && !table.saveAs(cds)) {
        *error = table.errorString();
        return false;
    }
    if (!table.load(cds)) {
        *error = table.errorString();
        return false;
    }
    table.setRows(stationRows(gen));
    if (!table.commit()) {
        *error = table.errorString();
        return false;
    }

    TreeFile treeFile;
    if (!treeFile.save(dataDir + u'/' + relativePath(Tree), tree(gen))) {
        *error = treeFile.errorString();
        return false;
    }

    Settings settings;
    // The generation stored as a colour makes option.dat differ per generation.
    settings.setValue(SettingKey::TvFontColour, gen);
    if (!settings.save()) {
        *error = settings.errorString();
        return false;
    }

    PresetSlots presets;
    for (int slot = 0; slot < PresetSlots::Count; ++slot)
        presets.store(slot, QStringLiteral("预设 %1-%2").arg(gen).arg(slot));
    // PresetSlots::save gives no error text, so a fixed one is reported.
    if (!presets.save(dataDir + u'/' + relativePath(Presets))) {
        *error = QStringLiteral("channel.dat not written");
        return false;
    }
    return true;
}

} // namespace Generations
