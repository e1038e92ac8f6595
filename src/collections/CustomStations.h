#pragma once

#include "collections/StationDraft.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace kes {

class StationTable;

// User-defined stations: the custom station editor's rules (address checks,
// the playlist-suffix cut, save, save-and-continue, record moves and deletes)
// and the grid's station commands (convert, delete all user-defined, delete
// any station). Messages go through the Prompter. User-interface thread only.
class CustomStations : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Add,
        Modify
    };
    enum class Saved {
        NoRow,
        Refused,
        Saved
    };

    explicit CustomStations(StationTable &stations, QObject *parent = nullptr);

    // Shows every station (the node "所有电台"): set by the owner; the default
    // only clears the table's filter.
    std::function<void()> showAllStations;

    // --- pick lists and texts ------------------------------------------------------
    static const QStringList &bitRates();
    static const QStringList &languages();
    static const QStringList &countries();
    static QString typeName(int type); // "普通电台", "电视台", "" for none
    static int typeOf(const QString &stationKind);
    static QString infoCaption(int type);
    static QString regionLabel(const QString &country);

    // --- address aids ---------------------------------------------------------------
    // The save checks: the address contains one of the accepted schemes, letter
    // case ignored. Save and continue accepts fewer.
    static bool addressAccepted(const QString &address, bool forSaveAndContinue);
    // Leaving the address box of an audio station: a streaming server's
    // playlist address becomes the server's own (cut before "/listen.pls").
    static QString withoutListenSuffix(const QString &address);

    // --- the editor -------------------------------------------------------------------
    // The mode the grid menu opens the editor in, from the current row.
    Mode modeForCurrent() const;
    // loaddata: the current row's values into the draft; the favourite and group
    // options follow the row, the other options stay.
    StationDraft loadCurrent(StationDraft draft) const;
    // "添加" / "修改": on Saved the caller plays the station when the draft
    // asks for it and closes the editor.
    Saved save(const StationDraft &draft, Mode mode);
    // "保存并继续添加 &M": the editor then empties its boxes and stays open.
    Saved saveAndContinue(const StationDraft &draft, Mode mode);
    // "上一条" / "下一条": true when the new current row is user-defined and
    // the editor should be filled from it.
    bool previousRecord();
    bool nextRecord();
    // "删除" / "删除当前记录": true when the row was deleted (the editor closes).
    bool deleteCurrentFromEditor();
    // "删除全部": true when the user-defined stations were deleted.
    bool deleteAllFromEditor();

    // --- grid commands ------------------------------------------------------------------
    void convertCurrent();
    void deleteAllCustom();
    void deleteStation();
    // The settings dialog's "清空自定义电台": no question, then a report.
    void clearAllCustom();

Q_SIGNALS:
    void goToNodeRequested(const QString &text);

private:
    void removeCustomRows();
    void writeFields(const StationDraft &draft, bool withBitRate, bool trimmed);
    bool commitAndReload();

    StationTable &m_stations;
};

} // namespace kes
