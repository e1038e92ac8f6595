// The main window's program update and user manual: the tray menu's
// "更新" > "程序更新..." and "关于 Kestrune" > "Kestrune 用户手册...", the
// settings window's "立即检查...", the check at the first show, the update
// window and the restart into the new program.

#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/ProgramUpdateDialog.h"
#include "app/SettingsDialog.h"
#include "app/TrayMenu.h"
#include "net/Services.h"
#include "online/ProgramUpdateCheck.h"
#include "online/UserManual.h"
#include "platform/NetworkState.h"
#include "platform/Paths.h"
#include "platform/ProgramRestart.h"
#include "platform/Prompter.h"
#include "settings/Settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

namespace kes {

namespace {

// The new program file on the FTP server: services.ini [update] program,
// "kestrune" unless it names another.
QString remoteProgramName(const Services &services)
{
    const QString name = services.value(QStringLiteral("update"), QStringLiteral("program")).trimmed();
    return name.isEmpty() ? QStringLiteral("kestrune") : name;
}

QString descriptionPath()
{
    return Paths::kesFile(QStringLiteral("update.xml"));
}

} // namespace

void MainWindow::bindProgramUpdate()
{
    m_updateCheck = new ProgramUpdateCheck(this);
    connect(m_updateCheck, &ProgramUpdateCheck::finished, this, &MainWindow::programUpdateChecked);
    m_userManual = new UserManual(this);
    connect(m_userManual, &UserManual::finished, this, &MainWindow::userManualFetched);

    // "更新" follows "设置..."; "关于 Kestrune" comes last before "退出". The
    // catalogue update and the mail commands may have made them already.
    if (!m_updateMenu) {
        m_updateMenu = new QMenu(QStringLiteral("更新"), m_trayMenu);
        m_trayMenu->insertMenu(m_trayMenu->presetsMenu()->menuAction(), m_updateMenu);
    }
    m_programUpdateItem = m_updateMenu->addAction(QStringLiteral("程序更新..."), this,
                                                  [this] { checkForProgramUpdate(UpdateCheck::Menu); });
    m_aboutMenu = m_trayMenu->findChild<QMenu *>(QStringLiteral("aboutMenu"), Qt::FindDirectChildrenOnly);
    if (!m_aboutMenu) {
        m_aboutMenu = new QMenu(QStringLiteral("关于 Kestrune"), m_trayMenu);
        m_aboutMenu->setObjectName(QStringLiteral("aboutMenu"));
        m_trayMenu->insertMenu(m_trayMenu->exitItem(), m_aboutMenu);
    }
    m_userManualItem
        = m_aboutMenu->addAction(QStringLiteral("Kestrune 用户手册..."), this, &MainWindow::openUserManual);

    connect(m_settingsDialog->checkUpdateButton(), &QPushButton::clicked, this,
            [this] { checkForProgramUpdate(UpdateCheck::SettingsWindow); });
}

void MainWindow::checkForProgramUpdateAtStart()
{
    if (m_session.settings().boolValue(SettingKey::CheckForUpdates) && NetworkState::isOnline())
        checkForProgramUpdate(UpdateCheck::Automatic);
}

void MainWindow::checkForProgramUpdate(UpdateCheck trigger)
{
    // A check already under way answers the latest request: a user's
    // request made during the automatic check gets the user's answers.
    m_updateTrigger = trigger;
    if (m_updateCheck->isRunning())
        return;
    const Services services = Services::load();
    m_updateCheck->start(services.siteUrl(QStringLiteral("/update.xml")), services.webOptions(), descriptionPath(),
                         ProgramUpdateCheck::runningBuildNumber());
}

void MainWindow::programUpdateChecked(const ProgramUpdateCheck::Result &result)
{
    using Outcome = ProgramUpdateCheck::Outcome;
    const UpdateCheck trigger = m_updateTrigger;
    switch (result.outcome) {
    case Outcome::Newer: {
        // One update window at a time: a later check finds it open.
        if (m_programUpdateWindow) {
            m_programUpdateWindow->raise();
            return;
        }
        QWidget *opener = trigger == UpdateCheck::SettingsWindow && m_settingsDialog->isVisible()
                              ? static_cast<QWidget *>(m_settingsDialog)
                              : this;
        openProgramUpdateWindow(result, opener);
        break;
    }
    case Outcome::UpToDate:
        if (trigger == UpdateCheck::Menu)
            Notifier::current().notify(QStringLiteral("Kestrune"), QString(), QStringLiteral("没有可用的最新。"));
        else if (trigger == UpdateCheck::SettingsWindow)
            Notifier::current().notify(QStringLiteral("Kestrune"), QStringLiteral("当前程序为最新版本！"), QString());
        break;
    case Outcome::DownloadFailed:
        // The menu's check also takes a stale description away.
        if (trigger == UpdateCheck::Menu)
            QFile::remove(descriptionPath());
        return;
    case Outcome::NoOffer: return; // a description that does not read is left as it came
    }
    // The menu's and the settings window's checks end by removing the
    // description; the one at start leaves it until the next check.
    if (trigger != UpdateCheck::Automatic)
        QFile::remove(descriptionPath());
}

void MainWindow::openProgramUpdateWindow(const ProgramUpdateCheck::Result &result, QWidget *opener)
{
    const Services services = Services::load();
    ProgramUpdateInstaller::Job job;
    // The path the program started from: once replaced, the running file
    // carries its build-number name.
    job.programPath = QCoreApplication::applicationFilePath();
    job.source = services.ftpUrl(QStringLiteral("wwwroot/download/cn/") + remoteProgramName(services));
    job.options = services.ftpOptions();
    job.sha256 = result.offer.sha256;
    job.runningBuild = result.runningBuild;

    ProgramUpdateDialog dialog(result.offer, job, opener);
    connect(&dialog, &ProgramUpdateDialog::installed, this, [this](const QString &programPath) {
        hide();
        ProgramRestart::startAndEnd(programPath, Paths::installDir());
    });
    m_programUpdateWindow = &dialog;
    dialog.exec();
    m_programUpdateWindow = nullptr;
}

void MainWindow::openUserManual()
{
    const Services services = Services::load();
    const QString name = UserManual::fileName(services);
    const QString shipped = UserManual::installedCopy(name);
    if (!shipped.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(shipped));
        return;
    }
    if (name.isEmpty()) {
        qWarning("Kestrune: services.ini names no usable user manual file");
        return;
    }
    if (m_userManual->isRunning())
        return;
    m_userManual->fetch(UserManual::address(services, name), services.webOptions(), UserManual::savedCopy(name));
}

void MainWindow::userManualFetched(const QString &target, const QString &error)
{
    Prompter &prompter = Prompter::current();
    if (!error.isEmpty()) {
        qWarning("Kestrune: the user manual could not be fetched: %s", qPrintable(error));
        prompter.inform(QStringLiteral("Kestrune 用户手册下载失败，请检查网络连接后再试。"));
        return;
    }
    const Prompter::Answer answer
        = prompter.show({QStringLiteral("Kestrune 用户手册已下载完毕，是否需要马上运行?"), QStringLiteral("Kestrune"),
                         Prompter::Icon::Question, Prompter::Buttons::OkCancel, true});
    if (answer == Prompter::Answer::Ok)
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

} // namespace kes
