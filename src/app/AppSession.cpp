/*
 * Holds the program's widget-free state and runs its start, show and exit sequences. The
 * constructor wires the parts together: lambdas and signal connections route every part's node
 * jumps to goToNodeRequested and its show-all requests to showAllStations. create() loads the
 * station file, copies it into the runner copy, then loads the tree and ll.dat and the presets.
 * Problems found while loading are collected in m_startProblems until reportStartProblems() shows
 * them in one box. exit() saves presets, tree and startup state before it emits quitRequested.
 */
#include "app/AppSession.h"

#include "app/UserDataSeeder.h"
#include "platform/Clock.h"
#include "platform/NetworkState.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "settings/SettingLists.h"

#include <QFile>
#include <QFileInfo>

namespace kes {

namespace {
const QString StationFile = QStringLiteral("rd.cds");
const QString TreeFileName = QString::fromLatin1(TreeFile::FileName);
const QString StartupFile = QStringLiteral("ll.dat");
const QString PresetFile = QStringLiteral("channel.dat");
} // namespace

// Construction follows the header's member order. m_stations, m_settings, m_engine, m_tree and
// m_news are declared before every part that takes a reference to them, so those references point
// at constructed objects. Reordering the header members would break this.
AppSession::AppSession(QObject *parent)
    : QObject(parent)
    , m_gridModel(&m_stations, StationTableModel::stationGridColumns())
    , m_player(m_engine)
    , m_playback(m_stations, m_settings, m_player)
    , m_commands(m_stations, m_settings, m_playback)
    , m_greeting(m_engine)
    , m_scheduler(m_stations, m_runnerCopy, m_settings, m_commands)
    , m_marks(m_stations, m_tree, [this] { return saveTree(); })
    , m_customStations(m_stations)
    , m_backups(m_stations, m_settings)
    , m_catalogueUpdate(m_stations, m_settings, m_news)
    , m_pg18(m_stations)
{
    // Backups, cloud favourites and shared favourites share this one lambda, so a jump from any of
    // them reaches the window as goToNodeRequested.
    m_backups.goToNode = [this](const QString &text) { Q_EMIT goToNodeRequested(text); };
    m_cloudFavourites.goToNode = m_backups.goToNode;
    m_sharedFavourites.goToNode = m_backups.goToNode;
    m_sharedFavourites.playByName = [this](const QString &name) { m_commands.playByName(name); };
    // Filters start out case-insensitive. localProvinceView switches to case-sensitive matching
    // before it applies its province filter.
    m_stations.setCaseInsensitive(true);
    connect(&m_commands, &PlaybackCommands::allStationsRequested, this, &AppSession::showAllStations);
    connect(&m_scheduler, &Scheduler::goToNodeRequested, this, &AppSession::goToNodeRequested);
    // With an empty tree there is no root(0) to read, so the request is dropped.
    connect(&m_scheduler, &Scheduler::firstNodeRequested, this, [this] {
        if (!m_tree.tree().isEmpty())
            Q_EMIT goToNodeRequested(m_tree.tree().root(0)->text);
    });
    // A plan's exit skips the playing question: exit(false) stops playback itself if a stream is
    // still playing, then quits.
    m_scheduler.actions().exitProgram = [this] { exitWithoutQuestion(); };
    m_marks.showAllStations = [this] { showAllStations(); };
    m_customStations.showAllStations = [this] { showAllStations(); };
    connect(&m_marks, &Marks::goToNodeRequested, this, &AppSession::goToNodeRequested);
    connect(&m_customStations, &CustomStations::goToNodeRequested, this, &AppSession::goToNodeRequested);
    connect(&m_catalogueUpdate, &CatalogueUpdate::goToNodeRequested, this, &AppSession::goToNodeRequested);
    connect(&m_pg18, &Pg18Supplement::goToNodeRequested, this, &AppSession::goToNodeRequested);
    // The news names the location look-up service that ll.dat keeps.
    connect(&m_news, &HeldNews::changed, this, [this] { m_startup.locationService = m_news.location(); });
}

AppSession::~AppSession() = default;

void AppSession::create()
{
    setStatusText(QStringLiteral("正在加载数据，请稍后..."));
    loadStations();
    // The copy is taken after loadStations, including after a fallback to the shipped file, so the
    // runner copy holds the same data as the table.
    m_runnerCopy.copyDataFrom(m_stations);
    loadState();
    // Keys 1..8 work from the start, not only after a menu has been opened.
    m_commands.loadPresets();
    // These two steps read m_startup, so they must come after loadState.
    m_playback.setLastStationName(m_startup.lastStation);
    m_playback.sound().setVolumePosition(m_startup.volume);
    setStatusText(QStringLiteral("正在启动..."));
    // m_audioReady stays false when setUpAudio fails, and audioReady() reports that.
    m_audioReady = m_player.setUpAudio();
}

void AppSession::setStatusText(const QString &text)
{
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

namespace {

// What is wrong with a file that did not load, as the message box says it.
QString fileProblem(const QString &path)
{
    // Checks run in this order: the file is missing, then it is not a readable regular file.
    // Otherwise the file is there and readable but did not load, and the third text is used.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("不存在");
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("无法读取");
    return QStringLiteral("已损坏");
}

} // namespace

void AppSession::loadStations()
{
    const QString path = Paths::userFile(StationFile);
    if (m_stations.load(path))
        return;
    // A broken or missing catalogue: keep the user's file aside (it may hold
    // favourites worth rescuing) and start from the shipped one. The reader's
    // own (English) reason goes to the log, the box says it in Chinese.
    qWarning("%s: %s", qPrintable(path), qPrintable(m_stations.errorString()));
    // Existence and fileProblem are read before replaceWithSeed moves the file, so the message
    // describes the user's file and not the seeded one.
    const bool existed = QFileInfo::exists(path);
    const QString problem = fileProblem(path);
    // An empty aside means nothing was kept: either the file was absent or the seeder returned no
    // name. In that case no rescue message is added.
    const QString aside = existed ? UserDataSeeder::replaceWithSeed(StationFile) : QString();
    // A missing file is not moved aside; seedMissing is asked to supply it instead.
    if (!existed)
        UserDataSeeder::seedMissing();
    if (!aside.isEmpty()) {
        m_startProblems.append(QStringLiteral("电台数据文件 %1 %2，已另存为 %3，并已恢复为软件自带的电台库。")
                                   .arg(StationFile, problem, QFileInfo(aside).fileName()));
    }
    // This second attempt loads whatever is now at path. If it fails too, the table still records
    // path as its file name, and the message gives the full path with a freshly computed problem.
    if (!m_stations.load(path)) {
        qWarning("%s: %s", qPrintable(path), qPrintable(m_stations.errorString()));
        m_stations.setFileName(path);
        m_startProblems.append(QStringLiteral("无法加载电台数据文件 %1：文件%2。").arg(path, fileProblem(path)));
    }
}

void AppSession::loadTreeFile()
{
    const QString path = Paths::userFile(TreeFileName);
    // An empty tree counts as a failed load, so a file that parses but holds no nodes is also
    // replaced by the seed.
    if (m_treeFile.load(path) && !m_treeFile.tree().isEmpty()) {
        m_tree.setTree(m_treeFile.tree());
        return;
    }
    qWarning("%s: %s", qPrintable(path), qPrintable(m_treeFile.errorString()));
    const bool existed = QFileInfo::exists(path);
    const QString problem = fileProblem(path);
    const QString aside = existed ? UserDataSeeder::replaceWithSeed(TreeFileName) : QString();
    if (!existed)
        UserDataSeeder::seedMissing();
    if (!aside.isEmpty()) {
        m_startProblems.append(QStringLiteral("分类目录文件 %1 %2，已另存为 %3，并已恢复为软件自带的分类目录。")
                                   .arg(TreeFileName, problem, QFileInfo(aside).fileName()));
    }
    // Unlike the first attempt, an empty tree is accepted here. When even this load fails, m_tree
    // keeps whatever it held before.
    if (m_treeFile.load(path)) {
        m_tree.setTree(m_treeFile.tree());
    } else {
        qWarning("%s: %s", qPrintable(path), qPrintable(m_treeFile.errorString()));
        m_startProblems.append(QStringLiteral("无法加载分类目录文件 %1：文件%2。").arg(path, fileProblem(path)));
    }
}

void AppSession::reportStartProblems()
{
    if (m_startProblems.isEmpty())
        return;
    // All problems go into one warning box, one per line. The list is then cleared, so a second
    // call shows nothing.
    Prompter::current().show({m_startProblems.join(QLatin1Char('\n')), QStringLiteral("Kestrune"),
                              Prompter::Icon::Warning, Prompter::Buttons::Ok, true});
    m_startProblems.clear();
}

void AppSession::loadState()
{
    // The tree is loaded first. StartupState::load then gets the path, the current m_startup and
    // today's date, and its result replaces m_startup.
    loadTreeFile();
    m_startup = StartupState::load(Paths::kesFile(StartupFile), m_startup, Clock::current().today());
}

bool AppSession::saveState()
{
    // The live playback values are copied into m_startup first, so ll.dat holds the station and
    // volume as they are at exit, not as they were at start.
    m_startup.lastStation = m_playback.lastStationName();
    m_startup.volume = m_playback.sound().volumePosition();
    // Both saves run even when the tree save fails. The result is true only if both succeeded.
    const bool treeSaved = saveTree();
    Paths::ensureUserFolders();
    const bool stateSaved = m_startup.save(Paths::kesFile(StartupFile), Clock::current().today());
    return treeSaved && stateSaved;
}

bool AppSession::saveTree()
{
    return m_treeFile.save(Paths::userFile(TreeFileName), m_tree.tree());
}

void AppSession::loadSettingsForShow()
{
    m_settings.load();
}

void AppSession::startUpBlock()
{
    // When ll.dat's last run falls before today, the listened-today marks are cleared before the
    // greeting and the plan runner start.
    if (m_startup.lastRunBefore(Clock::current().today()))
        clearListenedToday();
    m_greeting.greet(m_settings);
    m_scheduler.startRunner();

    // Start node: the first node carrying the text chosen in the settings.
    const QStringList nodes = SettingLists::startNodes();
    const int choice = m_settings.intValue(SettingKey::StartupCategory);
    // An out-of-range setting gives an empty start node, which leads to the same error box as a
    // node text missing from the tree. Example: with 5 start nodes, a stored 5 or -1 shows the
    // error.
    const QString startNode = choice >= 0 && choice < nodes.size() ? nodes.at(choice) : QString();
    if (startNode.isEmpty() || !m_tree.findFirst(startNode).isValid()) {
        Prompter::current().show(
            {QStringLiteral("加载错误,请至软件设置--启动标签--设置<启动后自动定位到...>的相关设置！"),
             QStringLiteral("Kestrune"), Prompter::Icon::Error, Prompter::Buttons::Ok, true});
    } else {
        Q_EMIT goToNodeRequested(startNode);
    }
    // The start node may have given the window a page title; the start action
    // below gives it the station's name.
    Q_EMIT windowTitleChanged(QStringLiteral("Kestrune"));
    if (m_settings.boolValue(SettingKey::RunStartAction))
        runStartAction(m_settings.intValue(SettingKey::StartAction));
}

void AppSession::runStartAction(int action)
{
    switch (action) {
    // Goes to the first root node, clears the filter and shows all rows, then locates the last
    // station by name. selectionChanged reports the row that locate moved to before togglePlay
    // runs with the Resume source.
    case 0: { // resume the last station, from all rows
        if (!m_tree.tree().isEmpty())
            Q_EMIT goToNodeRequested(m_tree.tree().root(0)->text);
        m_stations.setFilter(QString());
        m_stations.setFiltered(true);
        m_stations.locate(m_playback.lastStationName());
        m_playback.selectionChanged();
        m_playback.togglePlay(PlaySource::Resume);
        break;
    }
    case 1: // a random station
        m_commands.randomPlay();
        break;
    case 2: Q_EMIT goToNodeRequested(QStringLiteral("报刊杂志")); break;
    case 3: Q_EMIT goToNodeRequested(QStringLiteral("Kindle")); break;
    // Any other value, including an out-of-range setting, does nothing.
    default: break;
    }
}

NodeSelection AppSession::selectNode(const QModelIndex &index)
{
    const NodeSelection selection = m_tree.selectionFor(index);
    m_stations.disableControls();
    // A filter that does not parse leaves the view as it was (setFilter refuses it).
    if (selection.filterText)
        m_stations.setFilter(*selection.filterText);
    // The filtering flag is applied even when the node brought no filter text, so a node can turn
    // filtering on or off over the previous filter text.
    m_stations.setFiltered(selection.filtering);
    m_stations.enableControls();
    return selection;
}

void AppSession::showAllStations()
{
    // When the tree has no all-stations node, the same view is made by hand: an empty filter with
    // filtering on. The window is asked to go to the node in either case.
    const QModelIndex node = m_tree.findFirst(NodeTexts::AllStations);
    if (node.isValid()) {
        selectNode(node);
    } else {
        m_stations.setFilter(QString());
        m_stations.setFiltered(true);
    }
    Q_EMIT goToNodeRequested(NodeTexts::AllStations);
}

void AppSession::localProvinceView()
{
    Prompter &prompter = Prompter::current();
    // When offline, only a message is shown and the table is left untouched.
    if (!NetworkState::isOnline()) {
        prompter.inform(NodeRules::offlineLocalMessage(), QStringLiteral("Kestrune"), true);
        return;
    }
    m_stations.setCaseInsensitive(false);
    m_stations.setFilter(NodeRules::localProvinceFilter(m_settings.stringValue(SettingKey::Province)));
    // Any stations left under the province filter end the call here. With none, a yes to the
    // question switches to the all-stations node with the central-stations filter; a no leaves the
    // province filter in place.
    if (!m_stations.isEmpty())
        return;
    if (prompter.confirm(NodeRules::noLocalStationsQuestion())) {
        Q_EMIT goToNodeRequested(NodeTexts::AllStations);
        m_stations.setFilter(NodeRules::centralStationsFilter());
        m_stations.setFiltered(true);
    }
}

void AppSession::chooseStartupCategory(const QString &category)
{
    // No category (no row selected yet, or a row without one) is no choice to save.
    if (category.isEmpty())
        return;
    // The category is stored as its index among SettingLists' start nodes. The settings are saved
    // and then reloaded; a failed save shows the error and skips the reload.
    m_settings.setValue(SettingKey::StartupCategory, SettingLists::startNodeIndex(category));
    if (!m_settings.save()) {
        Prompter::current().error(QStringLiteral("设置保存失败：") + m_settings.errorString());
        return;
    }
    m_settings.load();
}

void AppSession::rememberStation(const QString &category, const QString &country)
{
    m_rememberedCategory = category;
    m_rememberedCountry = country;
}

void AppSession::showRememberedCategory()
{
    // When setFilter refuses the filter, filtering stays as it was.
    if (m_stations.setFilter(NodeRules::moreCategoryFilter(m_rememberedCategory)))
        m_stations.setFiltered(true);
}

void AppSession::showRememberedCountry()
{
    if (m_stations.setFilter(NodeRules::moreCountryFilter(m_rememberedCountry)))
        m_stations.setFiltered(true);
}

QStringList AppSession::interestSuggestions()
{
    // A scratch copy, so the grid's view and cursor stay as they are.
    StationTable scratch;
    // Only the data is copied into scratch; filtering it leaves m_stations, which the grid model
    // shows, untouched.
    scratch.copyDataFrom(m_stations);
    // A refused filter gives no suggestions.
    if (!scratch.setFilter(NodeRules::interestFilter(m_rememberedCategory, m_rememberedCountry)))
        return {};
    scratch.setFiltered(true);
    QStringList names;
    names.reserve(scratch.count());
    // Names are read through the filtered view (viewRow), so only matching rows take part.
    // pickSuggestions then draws from them with the global generator.
    for (int row = 0; row < scratch.count(); ++row)
        names.append(scratch.viewRow(row).text(Field::Name));
    return NodeRules::pickSuggestions(names, *QRandomGenerator::global());
}

void AppSession::clearListenedToday()
{
    m_marks.clearListenedToday(false);
}

bool AppSession::exitCommand()
{
    return exit(true);
}

void AppSession::exitWithoutQuestion()
{
    exit(false);
}

bool AppSession::exit(bool ask)
{
    // Presets and state are saved before the playing question, so they are kept even when the user
    // then cancels the exit.
    m_commands.savePresets();
    if (!saveState()) {
        Prompter::current().error(QStringLiteral("收听状态保存失败(音量、最后收听的电台、分类目录)：\r\n")
                                      + Paths::kesFile(StartupFile),
                                  QStringLiteral("Kestrune"), true);
    }
    // When the clear-on-exit setting is on, the preset file is deleted, including the copy
    // savePresets has just written.
    if (m_settings.boolValue(SettingKey::ClearPresetsOnExit))
        QFile::remove(Paths::kesFile(PresetFile));

    // There are three outcomes. If nothing is playing, the program quits at once. If a stream is
    // playing and ask is false, playback is stopped and the program quits. If ask is true, the
    // user is asked; any answer but OK returns false and leaves playback running.
    if (isPlaying()) {
        if (!ask) {
            stopPlayback();
            Q_EMIT quitRequested();
            return true;
        }
        Prompter &prompter = Prompter::current();
        prompter.beep(Prompter::Icon::Error);
        const auto answer = prompter.show({QStringLiteral("当前正在播放,是否强制退出？"), QStringLiteral("Kestrune"),
                                           Prompter::Icon::Information, Prompter::Buttons::OkCancel, false});
        if (answer != Prompter::Answer::Ok)
            return false;
        stopPlayback();
        Q_EMIT quitRequested();
        return true;
    }
    // A second start hands over to the running program and ends, so there are
    // no other copies of this program to end.
    Q_EMIT quitRequested();
    return true;
}

// Only emits quit. No presets, state or tree are saved here, and playback is not stopped here.
void AppSession::endWithoutSaving()
{
    Q_EMIT quitRequested();
}

QStringList AppSession::outputDeviceNames() const
{
    QStringList names;
    // Numbering starts at 1 and the loop ends at the first number deviceInfo returns nothing for,
    // so a gap in the numbering hides every later device.
    for (int device = 1;; ++device) {
        const std::optional<Engine::DeviceInfo> info = m_engine.deviceInfo(device);
        if (!info)
            return names;
        names.append(QString::fromStdString(info->name));
    }
}

} // namespace kes
