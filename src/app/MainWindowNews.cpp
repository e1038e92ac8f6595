// Main window: the database news (toolbar update button, status panel
// recommendation, settings number label, web panel), the catalogue update's
// command places and the PG18+ supplement's window side.

#include "app/AppIcons.h"
#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/PlainText.h"
#include "app/PressableLabel.h"
#include "app/SettingsDialog.h"
#include "app/TopStrip.h"
#include "app/TrayMenu.h"
#include "catalogue/NodeRules.h"
#include "net/Services.h"
#include "online/MailCommands.h"
#include "online/NewsCheck.h"
#include "online/SharedFavourites.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QWebEngineView>

namespace kes {

namespace {

constexpr int NormalUpdatePicture = 70;
constexpr int NewerUpdatePicture = 71;
// The status panel's default page: where the recommender's name starts.
constexpr int RecommenderX = 8;
constexpr int RecommenderY = 48;
constexpr int RecommendationGap = 10;

} // namespace

void MainWindow::bindNews()
{
    buildNewsControls();
    CatalogueUpdate &update = m_session.catalogueUpdate();
    // Every place that offers the catalogue update runs the same command;
    // a click on a tray balloon does too.
    connect(m_catalogueUpdateButton, &QToolButton::clicked, &update, &CatalogueUpdate::run);
    m_updateMenu->addAction(QStringLiteral("电台数据库更新"), &update, &CatalogueUpdate::run);
    connect(m_tray, &QSystemTrayIcon::messageClicked, &update, &CatalogueUpdate::run);
    if (auto *updateNow = m_settingsDialog->findChild<QPushButton *>(QStringLiteral("updateCatalogueButton")))
        connect(updateNow, &QPushButton::clicked, &update, &CatalogueUpdate::run);

    connect(&update, &CatalogueUpdate::windowHideRequested, this, [this] {
        m_savedState = windowState();
        hide();
    });
    connect(&update, &CatalogueUpdate::windowRestoreRequested, this, [this] {
        show();
        setWindowState(m_savedState & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    });
    connect(&update, &CatalogueUpdate::finished, this, [this](bool updated) {
        if (updated)
            showCatalogueButton(false);
    });

    Pg18Supplement &pg18 = m_session.pg18();
    connect(&pg18, &Pg18Supplement::windowRestoreRequested, this, [this] {
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
    });
    // Selecting "PG18+" while it lists nothing fetches the list (after the
    // node's own handling, connected earlier, has set the view).
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.data().toString() == NodeTexts::Pg18 && m_session.stations().isEmpty())
            m_session.pg18().download();
    });

    m_newsCheck = new NewsCheck(this);
    connect(m_newsCheck, &NewsCheck::arrived, this, &MainWindow::applyNews);
}

void MainWindow::buildNewsControls()
{
    auto *row = static_cast<QHBoxLayout *>(m_toolbar->layout());
    m_catalogueUpdateButton = new QToolButton;
    m_catalogueUpdateButton->setObjectName(QStringLiteral("catalogueUpdateButton"));
    m_catalogueUpdateButton->setAutoRaise(true);
    m_catalogueUpdateButton->setFocusPolicy(Qt::NoFocus);
    showCatalogueButton(false);
    row->insertWidget(row->indexOf(m_settingsButton) + 1, m_catalogueUpdateButton);

    // Tray menu item 3, before the presets.
    m_updateMenu = new QMenu(QStringLiteral("更新"), m_trayMenu);
    m_trayMenu->insertMenu(m_trayMenu->presetsMenu()->menuAction(), m_updateMenu);

    QWidget *defaultPage = m_statusPanel->widget(0);
    m_recommenderLabel = new PressableLabel(defaultPage);
    m_recommenderLabel->setObjectName(QStringLiteral("recommenderLabel"));
    m_recommenderLabel->setTextFormat(Qt::PlainText);
    m_recommenderLabel->setToolTip(QStringLiteral("点击与分享者交流 "));
    m_recommenderLabel->setCursor(Qt::PointingHandCursor);
    m_recommenderLabel->move(RecommenderX, RecommenderY);
    m_recommendationLabel = new PressableLabel(defaultPage);
    m_recommendationLabel->setObjectName(QStringLiteral("recommendationLabel"));
    m_recommendationLabel->setTextFormat(Qt::PlainText);
    m_recommendationLabel->setCursor(Qt::PointingHandCursor);
    m_recommendationLabel->move(RecommenderX, RecommenderY);
    // The recommended station plays, or the shared favourites list is merged
    // or previewed; the recommender is contacted the way the news names.
    connect(m_recommendationLabel, &PressableLabel::pressed, this, [this](Qt::MouseButton button) {
        m_session.sharedFavourites().press(m_recommendationLabel->text(), button);
    });
    connect(m_recommenderLabel, &PressableLabel::pressed, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            m_mail->contactRecommender(m_session.news().contactKind(), m_session.news().contact());
    });

    // The number the news gives, beside the catalogue version.
    m_peopleLabel = new QLabel;
    m_peopleLabel->setObjectName(QStringLiteral("peopleLabel"));
    m_peopleLabel->setTextFormat(Qt::PlainText);
    if (auto *updateNow = m_settingsDialog->findChild<QPushButton *>(QStringLiteral("updateCatalogueButton"))) {
        if (auto *grid = qobject_cast<QGridLayout *>(updateNow->parentWidget()->layout()))
            grid->addWidget(m_peopleLabel, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void MainWindow::showCatalogueButton(bool newer)
{
    m_catalogueUpdateButton->setIcon(AppIcons::picture(newer ? NewerUpdatePicture : NormalUpdatePicture));
    m_catalogueUpdateButton->setToolTip(newer ? QStringLiteral("数据库有更新") : QStringLiteral("更新数据库"));
}

void MainWindow::checkNews()
{
    m_newsCheck->start();
}

// The news as the check applies it, in its order: a version that is not a
// number ends it after the values are held.
void MainWindow::applyNews(const DatabaseNews &news)
{
    m_session.news().hold(news);
    m_peopleLabel->setText(news.people());
    const std::optional<bool> newer
        = DatabaseNews::isNewer(news.serverVersion(), m_session.settings().stringValue(SettingKey::CatalogueVersion));
    if (!newer)
        return;
    showCatalogueButton(*newer);

    m_recommenderLabel->setText(news.name() + QStringLiteral("  "));
    m_recommenderLabel->adjustSize();
    m_recommendationLabel->setText(news.title());
    m_recommendationLabel->setToolTip(
        PlainText::toolTip(SharedFavourites::labelHint(news.title(), m_recommenderLabel->text(), news.genre())));
    m_recommendationLabel->adjustSize();
    m_recommendationLabel->move(m_recommenderLabel->geometry().right() + 1 + RecommendationGap, RecommenderY);

    // With a recommendation the add-on picture moves up out of its way.
    const int pictureTop = news.title().isEmpty() ? 10 : m_statusPanel->y() - 4;
    m_top->addOnPicture->move(m_top->addOnPicture->x(), pictureTop);

    const QUrl page = Services::load().siteUrl(QStringLiteral("/1.html"));
    if (!page.isValid())
        return;
    if (!m_newsPanel) {
        // Never seen: 2 × 2 pixels beyond the top strip's visible part.
        m_newsPanel = new QWebEngineView(m_top);
        m_newsPanel->setObjectName(QStringLiteral("newsPanel"));
        m_newsPanel->setToolTip(QStringLiteral("点击下载"));
        m_newsPanel->setGeometry(ClientWidth + 8, 0, 2, 2);
        m_newsPanel->show();
    }
    m_newsPanel->load(page);
}

} // namespace kes
