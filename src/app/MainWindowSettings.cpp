// The main window's settings parts: the settings window and the places that
// open it, and the look (themes, care mode, stay-on-top, the grid's and the
// spectrum's colours).

#include "app/AppIcons.h"
#include "app/AppSession.h"
#include "app/AppearanceBinding.h"
#include "app/HotkeySettingsPage.h"
#include "app/MainWindow.h"
#include "app/ProxySettingsPage.h"
#include "app/SettingsDialog.h"
#include "app/SpectrumView.h"
#include "app/StationGrid.h"
#include "app/TopStrip.h"
#include "app/TrayMenu.h"
#include "catalogue/Station.h"
#include "playback/SpectrumRenderer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

namespace kes {

// Builds the settings dialog once, with a settings button on the toolbar, a tray menu entry and a
// care-mode button, and ties the spectrum's double click and the recording-settings request to
// particular pages; appearance colours are bound last.
void MainWindow::bindSettings()
{
    // The output device names go over as a callable into the session rather than as a list, so
    // each call reads the names from the session anew.
    m_settingsDialog = new SettingsDialog(
        m_session.settings(), m_session.commands(), [this] { return m_session.outputDeviceNames(); }, this);

    // The toolbar row is used as a horizontal box layout so buttons can be inserted at a chosen
    // index.
    auto *row = static_cast<QHBoxLayout *>(m_toolbar->layout());
    m_settingsButton = new QToolButton;
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    m_settingsButton->setIcon(AppIcons::picture(51));
    m_settingsButton->setToolTip(QStringLiteral("设置"));
    m_settingsButton->setAutoRaise(true);
    // NoFocus stops a click on the button from taking keyboard focus from the widget that holds
    // it.
    m_settingsButton->setFocusPolicy(Qt::NoFocus);
    connect(m_settingsButton, &QToolButton::clicked, this, [this] { openSettings(); });
    // After "切换至收藏夹".
    row->insertWidget(row->indexOf(m_goToFavouritesButton) + 1, m_settingsButton);

    // The entry is inserted before the presets submenu's action, so it sits directly above that
    // submenu.
    auto *settingsItem = new QAction(QStringLiteral("设置..."), m_trayMenu);
    connect(settingsItem, &QAction::triggered, this, [this] { openSettings(); });
    m_trayMenu->insertAction(m_trayMenu->presetsMenu()->menuAction(), settingsItem);

    // No click handler is connected here; the button is handed to AppearanceBinding together with
    // the window and the session.
    auto *careButton = new QToolButton;
    careButton->setObjectName(QStringLiteral("careButton"));
    careButton->setIcon(AppIcons::picture(50));
    careButton->setToolTip(QStringLiteral("开启/关闭关怀模式"));
    careButton->setAutoRaise(true);
    careButton->setFocusPolicy(Qt::NoFocus);
    // count() - 1 puts the button ahead of the row's last item: with five items it lands at index
    // 4, before the fifth.
    row->insertWidget(row->count() - 1, careButton);
    m_appearance = new AppearanceBinding(*this, m_session, careButton);

    // The spectrum's hint promises its colour on a double click.
    connect(m_top->spectrum, &SpectrumView::doubleClicked, this,
            [this] { openSettings(SettingsDialog::InterfacePage); });
    // A recording without a usable folder leads to the recording page.
    connect(&m_session.commands(), &PlaybackCommands::recordingSettingsRequested, this,
            [this] { openSettings(SettingsDialog::RecordingPage); });
    bindAppearanceColours();
}

// Needs m_settingsDialog from bindSettings and a non-null m_hotkeys. The hotkey page gets a listed
// entry with a name and an icon, while the proxy page is added unlisted. Both pages reload from
// the settings each time the dialog emits opening, and write back only when it emits saving.
void MainWindow::addHotkeyAndProxyPages()
{
    auto *hotkeyPage = new HotkeySettingsPage(m_session.settings(), *m_hotkeys);
    hotkeyPage->setObjectName(QStringLiteral("hotkeyPage"));
    m_settingsDialog->addPage(QStringLiteral("快捷键"), AppIcons::picture(65), hotkeyPage);
    auto *proxyPage = new ProxySettingsPage(m_session.settings());
    proxyPage->setObjectName(QStringLiteral("proxyPage"));
    m_settingsDialog->addUnlistedPage(proxyPage);
    connect(m_settingsDialog, &SettingsDialog::opening, this, [hotkeyPage, proxyPage] {
        hotkeyPage->load();
        proxyPage->load();
    });
    connect(m_settingsDialog, &SettingsDialog::saving, this, [hotkeyPage, proxyPage] {
        hotkeyPage->apply();
        proxyPage->apply();
    });
}

// The grid asks rowTextColour for each row; std::nullopt leaves the row's colour alone.
void MainWindow::bindAppearanceColours()
{
    // TV stations in the colour taken at the last load of the settings.
    m_grid->rowTextColour = [this](int row) -> std::optional<QColor> {
        const StationTable &table = m_session.stations();
        // Rows outside the grid model's count, such as -1, get nullopt before viewRow is asked for
        // them.
        if (row < 0 || row >= m_session.gridModel().rowCount())
            return std::nullopt;
        if (table.viewRow(row).text(Field::VideoKind) != Vocab::kTvStation)
            return std::nullopt;
        // The stored value goes through SpectrumRenderer's Windows-colour conversion. It is read
        // on every call, so a changed setting shows at the next repaint.
        return SpectrumRenderer::fromWindowsColor(m_session.settings().tvFontColour());
    };
    // With the grid as the context object, the connection ends with the grid. The repaint makes
    // rowTextColour run again for the visible rows.
    connect(&m_session.settings(), &Settings::changed, m_grid, [this] { m_grid->viewport()->update(); });
}

void MainWindow::openSettings(int page)
{
    // When the dialog is already showing, for example opened from the tray and then the spectrum
    // is double-clicked, only its page changes and it is raised; openModal is reached only while
    // the dialog is hidden.
    if (m_settingsDialog->isVisible()) {
        m_settingsDialog->showPage(page);
        m_settingsDialog->raise();
        return;
    }
    m_settingsDialog->openModal(page);
}

} // namespace kes
