// The main window's mail parts: recommending a station, reporting a dead
// one, the custom station editor's submission, and the tray's feedback and
// forum pages. The commands are MailCommands'.

#include "app/AppSession.h"
#include "app/CustomStationDialog.h"
#include "app/GridMenu.h"
#include "app/MainWindow.h"
#include "app/RecommendationDialog.h"
#include "app/TrayMenu.h"
#include "catalogue/StationTable.h"
#include "online/MailCommands.h"

#include <QAction>
#include <QScreen>

#include <memory>

namespace kes {

namespace {

// The tray's "关于 Kestrune" submenu, made before "退出" when not there yet.
QMenu *trayAboutMenu(TrayMenu *tray)
{
    const QString name = QStringLiteral("aboutMenu");
    if (auto *menu = tray->findChild<QMenu *>(name, Qt::FindDirectChildrenOnly))
        return menu;
    auto *menu = new QMenu(QStringLiteral("关于 Kestrune"), tray);
    menu->setObjectName(name);
    tray->insertMenu(tray->exitItem(), menu);
    return menu;
}

} // namespace

void MainWindow::bindMail()
{
    m_mail = new MailCommands(m_session.stations(), this);

    auto *report = new QAction(QStringLiteral("啊偶！电台放不了！"), m_gridMenu);
    connect(report, &QAction::triggered, m_mail, &MailCommands::reportDeadStation);
    m_gridMenu->insertAction(m_gridMenu->startupCategoryItem(), report);
    auto *recommend = new QAction(QStringLiteral("我要推荐..."), m_gridMenu);
    connect(recommend, &QAction::triggered, this, &MainWindow::openRecommendationDialog);
    m_gridMenu->insertAction(m_gridMenu->diagnoseItem(), recommend);

    QMenu *about = trayAboutMenu(m_trayMenu);
    about->addAction(QStringLiteral("进入论坛"), m_mail, &MailCommands::openForum);
    about->addAction(QStringLiteral("意见反馈"), m_mail, &MailCommands::openFeedbackPage);
}

void MainWindow::openRecommendationDialog()
{
    const StationTable &stations = m_session.stations();
    // The user profile (name, mailbox) names the shared cloud favourites.
    const Settings &settings = m_session.settings();
    std::unique_ptr<RecommendationDialog> dialog(new RecommendationDialog(
        *m_mail, stations.text(Field::Name), stations.text(Field::Category), settings.stringValue(SettingKey::UserName),
        settings.stringValue(SettingKey::UserMailbox), this));
    if (const QScreen *screen = this->screen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    dialog->exec();
}

} // namespace kes
