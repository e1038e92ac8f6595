/*
 * Puts a warning label and five buttons in one column. Each click goes straight to one collection
 * operation with no confirmation step. StationClears is built over the station table and handles
 * the PG18+ clear. Marks and CustomStations are captured by reference in the click lambdas, so
 * both must outlive this page.
 */
#include "app/InitialiseSettingsPage.h"

#include "collections/CustomStations.h"
#include "collections/Marks.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kes {

// Each button name is handed to addButton as its object name, so the buttons can be found by name.
InitialiseSettingsPage::InitialiseSettingsPage(StationTable &stations, Marks &marks, CustomStations &customStations,
                                               QWidget *parent)
    : QWidget(parent)
    , m_clears(stations)
{
    auto *column = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("以下操作立即生效，且不能恢复："));
    hint->setTextFormat(Qt::PlainText);
    column->addWidget(hint);
    connect(addButton(QStringLiteral("清空PG18+电台内容"), "clearPg18Button"), &QPushButton::clicked, this,
            [this] { m_clears.clearPg18(); });
    connect(addButton(QStringLiteral("清空自定义电台"), "clearCustomButton"), &QPushButton::clicked, this,
            [&customStations] { customStations.clearAllCustom(); });
    connect(addButton(QStringLiteral("清空收藏夹"), "clearFavouritesButton"), &QPushButton::clicked, this,
            [&marks] { marks.clearFavourites(false); });
    connect(addButton(QStringLiteral("清空今日收听列表"), "clearListenedButton"), &QPushButton::clicked, this,
            [&marks] { marks.clearListenedToday(true); });
    connect(addButton(QStringLiteral("清空电台分组内容"), "clearGroupsButton"), &QPushButton::clicked, this,
            [&marks] { marks.clearGroups(); });
    // The stretch after the last button keeps the buttons packed at the top of the page.
    column->addStretch(1);
}

QPushButton *InitialiseSettingsPage::addButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setMinimumWidth(220);
    // This relies on the constructor having already set a QVBoxLayout on the page before the first
    // call; buttons are appended in call order, below the hint.
    static_cast<QVBoxLayout *>(layout())->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

} // namespace kes
