#pragma once

#include "app/StartupState.h"
#include "catalogue/CategoryTreeModel.h"
#include "catalogue/StationTable.h"
#include "catalogue/StationTableModel.h"
#include "catalogue/TreeFile.h"
#include "collections/CollectionBackups.h"
#include "collections/CustomStations.h"
#include "collections/Marks.h"
#include "online/CatalogueUpdate.h"
#include "online/HeldNews.h"
#include "online/Pg18Supplement.h"
#include "online/CloudFavourites.h"
#include "online/SharedFavourites.h"
#include "playback/GreetingSound.h"
#include "playback/PlaybackCommands.h"
#include "playback/PlaybackController.h"
#include "playback/Player.h"
#include "playback/engine/Engine.h"
#include "scheduler/Scheduler.h"
#include "settings/Settings.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace kes {

// The program's state and start/exit rules, without widgets: the station table
// and its runner copy, the category tree, the settings and the start-up state.
// The main window binds its widgets to it and calls the steps below at the
// moments the window lives through (creation, each show, the exit command).
class AppSession : public QObject {
    Q_OBJECT
public:
    explicit AppSession(QObject *parent = nullptr);
    ~AppSession() override;

    StationTable &stations() { return m_stations; }
    StationTable &runnerCopy() { return m_runnerCopy; }
    StationTableModel &gridModel() { return m_gridModel; }
    CategoryTreeModel &tree() { return m_tree; }
    Settings &settings() { return m_settings; }
    StartupState &startupState() { return m_startup; }
    Player &player() { return m_player; }
    PlaybackController &playback() { return m_playback; }
    // The playback commands every control calls.
    PlaybackCommands &commands() { return m_commands; }
    GreetingSound &greeting() { return m_greeting; }
    // The audio engine, for sounds beside the station (the meditation preview,
    // the custom station editor's address test).
    Engine &engine() { return m_engine; }
    // Plans, the plan runner, the sleep timer and the completion actions.
    Scheduler &scheduler() { return m_scheduler; }
    // Favourites, groups and listened-today marks; user-defined stations.
    Marks &marks() { return m_marks; }
    CustomStations &customStations() { return m_customStations; }
    // Backups and imports of the favourites and the user-defined stations.
    CollectionBackups &backups() { return m_backups; }
    // The database news as last fetched, the catalogue update and the PG18+ supplement.
    HeldNews &news() { return m_news; }
    CatalogueUpdate &catalogueUpdate() { return m_catalogueUpdate; }
    Pg18Supplement &pg18() { return m_pg18; }
    // The cloud copy of the favourites and the shared favourites list.
    CloudFavourites &cloudFavourites() { return m_cloudFavourites; }
    SharedFavourites &sharedFavourites() { return m_sharedFavourites; }
    QString statusText() const { return m_statusText; }
    // The audio engine's output devices 1, 2, 3 ... by name, in its order,
    // until the first number it reports none for.
    QStringList outputDeviceNames() const;
    // Whether the audio engine could be set up (the status panel's add-on picture).
    bool audioReady() const { return m_audioReady; }

    // Main window creation: load the station table (a broken file is kept aside
    // and the shipped catalogue used instead), give the runner copy the same
    // data, then the saved state (tree and ll.dat).
    void create();
    // Shows, in one message, what create() had to repair.
    void reportStartProblems();

    // The show sequence's steps that are state, not widgets: the settings are
    // read again, and startUpBlock() runs the once-only start-up block (history
    // day check, greeting, plan runner, start node: goToNodeRequested or the
    // load-error message).
    void loadSettingsForShow();
    void startUpBlock();
    // The start action of the settings (`start`), run when `openplay` is on.
    void runStartAction(int action);

    // Node selected: applies the node rules to the station table and returns
    // them so the window can do the rest (pages, captions, highlight).
    NodeSelection selectNode(const QModelIndex &index);

    // The local-province view of the node "本地媒体": stations of the province
    // setting; offers the central stations when there are none.
    void localProvinceView();
    // The start-up category command: the start-node setting becomes the entry
    // equal to the category (none when it is not offered), saved, then loaded.
    // An empty category changes nothing.
    void chooseStartupCategory(const QString &category);

    // Category and country of the last station played (set by the playback side).
    QString rememberedCategory() const { return m_rememberedCategory; }
    QString rememberedCountry() const { return m_rememberedCountry; }
    void rememberStation(const QString &category, const QString &country);
    // More categories: every station of the remembered category or country.
    void showRememberedCategory();
    void showRememberedCountry();
    // You may be interested: two different station names of the remembered
    // category and country, drawn at random; empty when there are fewer than
    // two such stations or anything fails.
    QStringList interestSuggestions();

    // The saved state: rd.dat and ll.dat, loaded and saved together.
    void loadState();
    bool saveState();
    // The tree alone (rd.dat).
    bool saveTree();

    // Clear history: every listened-today mark removed and saved.
    void clearListenedToday();

    // The exit command. Returns true when the program ends now.
    bool exitCommand();
    // The exit command without its question, as a plan's end runs it (the
    // plan has stopped the stream already).
    void exitWithoutQuestion();
    // The desktop session ends: nothing is saved.
    void endWithoutSaving();

    // Asked by the exit command: is a stream playing?
    std::function<bool()> isPlaying = [this] { return m_player.isPlaying(); };
    // Stops the stream and releases the audio engine before the program ends.
    std::function<void()> stopPlayback = [this] {
        m_player.stopStream(true);
        m_engine.freeDevice();
    };

Q_SIGNALS:
    // The window should select and expand the first node with this text.
    void goToNodeRequested(const QString &text);
    void windowTitleChanged(const QString &title);
    // The status panel's small label.
    void statusTextChanged(const QString &text);
    // Program end requested (after the exit command or the session's end).
    void quitRequested();

private:
    void setStatusText(const QString &text);
    void loadStations();
    void loadTreeFile();
    // Play-by-name's view: the node "所有电台"'s rules, whatever node is current.
    void showAllStations();
    bool exit(bool ask);

    StationTable m_stations;
    StationTable m_runnerCopy;
    StationTableModel m_gridModel;
    CategoryTreeModel m_tree;
    TreeFile m_treeFile;
    Settings m_settings;
    StartupState m_startup;
    Engine m_engine;
    Player m_player;
    PlaybackController m_playback;
    PlaybackCommands m_commands;
    GreetingSound m_greeting;
    Scheduler m_scheduler;
    Marks m_marks;
    CustomStations m_customStations;
    CollectionBackups m_backups;
    HeldNews m_news;
    CatalogueUpdate m_catalogueUpdate;
    Pg18Supplement m_pg18;
    CloudFavourites m_cloudFavourites{m_stations, m_settings};
    SharedFavourites m_sharedFavourites{m_stations};
    QStringList m_startProblems;
    QString m_statusText;
    QString m_rememberedCategory;
    QString m_rememberedCountry;
    bool m_audioReady = false;
};

} // namespace kes
