// The main window's reading room: the listening page (page "1"), the
// magazines page ("2") and the e-reader page ("3"), the tree nodes and
// toolbar commands that move between them and back to the stations, and the
// magazine sync onto the e-reader.

#include "app/AppSession.h"
#include "app/AppearanceBinding.h"
#include "app/EreaderPage.h"
#include "app/LazyWebView.h"
#include "app/ListeningPage.h"
#include "app/MagazinesPage.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "net/Services.h"
#include "online/MagazineSync.h"
#include "online/NewspaperLinks.h"
#include "online/ReadingRoomLinks.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/SettingLists.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kes {

namespace {

// These are indexes into m_pages; index 0 is the station view that backToStations returns to.
constexpr int ListeningPageIndex = 1;
constexpr int MagazinesPageIndex = 2;
constexpr int EreaderPageIndex = 3;

// A new ReadingRoomLinks is built over Services::load() at each use rather than kept.
ReadingRoomLinks links()
{
    return ReadingRoomLinks(Services::load());
}

void fill(QWidget *page, QWidget *content)
{
    // The page becomes the layout's parent, and the content fills it with no margins.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace

void MainWindow::bindReading()
{
    // Invalid addresses are skipped without a word; a valid one that no program opens is only
    // logged.
    openReadingRoomUrl = [](const QUrl &url) {
        // A failing open reports nothing, as for every shell open here.
        if (url.isValid() && !QDesktopServices::openUrl(url))
            qWarning("Kestrune: no program opened %s", qPrintable(url.toDisplayString()));
    };
    m_magazineSync = new MagazineSync(m_session.settings(), this);
    // The sync opens its files through the same opener.
    m_magazineSync->openFile = [this](const QUrl &file) { openReadingRoomUrl(file); };

    m_listeningPage = new ListeningPage;
    fill(m_pages->widget(ListeningPageIndex), m_listeningPage);
    m_magazinesPage = new MagazinesPage;
    fill(m_pages->widget(MagazinesPageIndex), m_magazinesPage);
    // The e-reader page is given the sync by reference, so the sync is made first.
    m_ereaderPage = new EreaderPage(m_session.settings(), *m_magazineSync);
    fill(m_pages->widget(EreaderPageIndex), m_ereaderPage);
    // The toolbars connect to the three pages, so they are bound only after all of them exist.
    bindReadingToolbars();
}

void MainWindow::bindReadingToolbars()
{
    ListeningPage *listening = m_listeningPage;
    connect(listening->backButton(), &QToolButton::clicked, this, [this] {
        backToStations();
        // Leaving puts the neutral page into the listening browser in place of what it loaded.
        m_listeningPage->browser()->replace(links().neutralPage());
    });
    connect(listening->ereaderButton(), &QToolButton::clicked, this, &MainWindow::openEreaderFromToolbar);
    connect(listening->magazinesButton(), &QToolButton::clicked, this, &MainWindow::openMagazinesFromToolbar);
    connect(listening->refreshButton(), &QToolButton::clicked, listening->browser(), &LazyWebView::reload);
    connect(listening->transcriptButton(), &QToolButton::clicked, this,
            [this] { openReadingRoomUrl(links().transcript()); });
    connect(listening->recordingButton(), &QToolButton::clicked, this,
            [this] { openReadingRoomUrl(links().recording()); });

    MagazinesPage *magazines = m_magazinesPage;
    connect(magazines->backButton(), &QToolButton::clicked, this, &MainWindow::backToStations);
    connect(magazines->ereaderButton(), &QToolButton::clicked, this, &MainWindow::openEreaderFromToolbar);
    connect(magazines->listeningButton(), &QToolButton::clicked, this, &MainWindow::openListening);
    connect(magazines->refreshButton(), &QToolButton::clicked, magazines->browser(), &LazyWebView::reload);
    connect(magazines, &MagazinesPage::newspaperChosen, this, [this](NewspaperLinks::Paper paper) {
        // The paper's address depends on today's date from the clock as well as on the services.
        openReadingRoomUrl(NewspaperLinks::address(paper, Clock::current().today(), Services::load()));
    });
    connect(magazines->backIssuesButton(), &QToolButton::clicked, this, [] {
        // Back issues only show a message; nothing is opened.
        Prompter::current().show(
            {links().backIssuesMessage(), QStringLiteral("Kestrune"), Prompter::Icon::Information, Prompter::Buttons::Ok, true});
    });

    EreaderPage *ereader = m_ereaderPage;
    connect(ereader->backButton(), &QToolButton::clicked, this, &MainWindow::backToStations);
    connect(ereader->magazinesButton(), &QToolButton::clicked, this, [this] {
        // The magazines page shows what it showed: only the unseen browser is stopped.
        m_magazinesPage->stopBrowser()->replace(links().neutralPage());
        m_pages->setCurrentIndex(MagazinesPageIndex);
        setWindowTitle(NodeTexts::Newsstand);
    });
    connect(ereader->listeningButton(), &QToolButton::clicked, this, &MainWindow::openListening);
    connect(ereader->folderLabel(), &QPushButton::clicked, this, &MainWindow::openEreaderSettings);
}

void MainWindow::showReadingNode(NodeSelection::Page page)
{
    // Each reading node switches the page, loads or shows it, and sets the title. The magazines
    // and e-reader cases also turn care mode off, while the listening case leaves it as it is.
    // Other pages are ignored.
    switch (page) {
    case NodeSelection::Page::Listening:
        m_pages->setCurrentIndex(ListeningPageIndex);
        m_listeningPage->browser()->load(links().listeningPage());
        setWindowTitle(NodeTexts::ListeningExpress);
        break;
    case NodeSelection::Page::ReadingRoom:
        m_pages->setCurrentIndex(MagazinesPageIndex);
        if (m_appearance->isCareMode())
            m_appearance->setCareMode(false);
        // The tree node loads the magazines node page, while the toolbar opens the magazines
        // index.
        m_magazinesPage->browser()->load(links().magazinesNodePage());
        setWindowTitle(NodeTexts::Newsstand);
        break;
    case NodeSelection::Page::Kindle:
        m_pages->setCurrentIndex(EreaderPageIndex);
        // Loading the e-reader settings also puts the system's name on the label.
        m_session.settings().loadKindle();
        if (m_appearance->isCareMode())
            m_appearance->setCareMode(false);
        showEreaderPage();
        break;
    default: break;
    }
}

void MainWindow::backToStations()
{
    // Page 0 together with the All Stations node returns to the station list.
    m_pages->setCurrentIndex(0);
    goToNode(NodeTexts::AllStations);
    setWindowTitle(QStringLiteral("Kestrune"));
}

void MainWindow::openListening()
{
    // This gives the same result as the listening node, except that the page loads before it is
    // shown.
    m_listeningPage->browser()->load(links().listeningPage());
    m_pages->setCurrentIndex(ListeningPageIndex);
    setWindowTitle(NodeTexts::ListeningExpress);
}

void MainWindow::openMagazinesFromToolbar()
{
    m_magazinesPage->browser()->load(links().magazinesIndex());
    m_pages->setCurrentIndex(MagazinesPageIndex);
    setWindowTitle(NodeTexts::Newsstand);
}

void MainWindow::openEreaderFromToolbar()
{
    // The unseen magazines browser is stopped before the e-reader page shows.
    m_magazinesPage->stopBrowser()->replace(links().neutralPage());
    m_pages->setCurrentIndex(EreaderPageIndex);
    showEreaderPage();
}

void MainWindow::showEreaderPage()
{
    Settings &settings = m_session.settings();
    const QStringList systems = SettingLists::kindleSystems();
    // KindleSys indexes kindleSystems; a value outside 0 to size − 1 leaves the label as it was.
    // With three systems, 2 takes the third name and 3 changes nothing.
    if (const int system = settings.intValue(SettingKey::KindleSys); system >= 0 && system < systems.size())
        settings.setValue(SettingKey::EbookFolderLabel, systems.at(system));
    m_ereaderPage->showFirst();
    setWindowTitle(NodeTexts::Kindle);
}

void MainWindow::openEreaderSettings()
{
    SettingsDialog *dialog = m_settingsDialog;
    // An open dialog only switches to the e-reader page and comes forward. A closed one is
    // prepared on that page, placed 80 right and 40 down from the window's position, and shown
    // non-modal.
    if (dialog->isVisible()) {
        dialog->showPage(SettingsDialog::KindlePage);
        dialog->raise();
        return;
    }
    dialog->prepareOpen(SettingsDialog::KindlePage);
    dialog->move(pos() + QPoint(80, 40));
    dialog->setModal(false);
    dialog->show();
}

} // namespace kes
