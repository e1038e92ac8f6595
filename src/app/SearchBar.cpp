/*
 * Lays out the search strip by fixed geometry and wires it to a SearchController. Box text, genre,
 * country and mode changes go to the controller, and its stateChanged signal comes back to
 * showState, which updates the mode button, the TV-only action and the box colour. A stacked
 * widget swaps the main toolbar (index 0) for the fuzzy-search filters (index 1) when the mode
 * flips. An event filter on the box makes typing jump the catalogue to all stations and makes a
 * double-click empty the box.
 */
#include "app/SearchBar.h"

#include "app/AppIcons.h"
#include "catalogue/SearchController.h"
#include "catalogue/SearchFilter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>

namespace kes {

namespace {
constexpr int ModeButtonWidth = 26;
constexpr int BoxWidth = 190;
constexpr int StandardPicture = 21;
constexpr int FuzzyPicture = 10;
constexpr int TvPicture = 11;
} // namespace

SearchBar::SearchBar(SearchController &controller, QWidget *toolbar, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    // Fixed positions from left to right. With these constants the pages take 531 − 26 − 190 − 8 =
    // 307 pixels, the mode button starts at 309, and the box starts at 307 + 26 + 4 = 337 and ends
    // at 527.
    const int pagesWidth = 531 - ModeButtonWidth - BoxWidth - 8;
    m_pages = new QStackedWidget(this);
    m_pages->setGeometry(0, 0, pagesWidth, StripHeight);
    // The toolbar becomes page 0 and the fuzzy page becomes page 1; toggleMode depends on this
    // order.
    toolbar->setObjectName(QStringLiteral("Default"));
    m_pages->addWidget(toolbar);
    m_pages->addWidget(buildFuzzyPage());

    m_modeButton = new QToolButton(this);
    m_modeButton->setObjectName(QStringLiteral("searchModeButton"));
    // The button is inset one pixel at the top and bottom; the box below is inset two.
    m_modeButton->setGeometry(pagesWidth + 2, 1, ModeButtonWidth, StripHeight - 2);
    m_modeButton->setAutoRaise(true);
    m_modeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_modeButton, &QToolButton::clicked, this, &SearchBar::toggleMode);

    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("searchBox"));
    m_box->setGeometry(pagesWidth + ModeButtonWidth + 4, 2, BoxWidth, StripHeight - 4);
    m_box->setPlaceholderText(QStringLiteral("搜索"));
    m_box->setAutoFillBackground(true);
    m_tvOnly = m_box->addAction(AppIcons::picture(TvPicture), QLineEdit::TrailingPosition);
    m_tvOnly->setToolTip(QStringLiteral("在当前结果中仅显示电视台"));
    // Hidden until showState asks the controller whether it should be visible.
    m_tvOnly->setVisible(false);
    connect(m_tvOnly, &QAction::triggered, this, [this] { m_controller.showTvOnly(); });
    // Every text change, including a clear, goes straight to the controller; no separate search
    // command is needed.
    connect(m_box, &QLineEdit::textChanged, &m_controller, &SearchController::setText);
    // The filter in eventFilter below sees the box's events before the box itself does.
    m_box->installEventFilter(this);

    connect(&m_controller, &SearchController::stateChanged, this, &SearchBar::showState);
    // Run once, so the icon, the action and the colour match the controller before any state
    // change arrives.
    showState();
}

QWidget *SearchBar::buildFuzzyPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("1"));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("流派")));
    m_genres = new QComboBox;
    m_genres->addItems(SearchFilter::genres());
    m_genres->setMinimumContentsLength(6);
    row->addWidget(m_genres);
    m_countryOnly = new QCheckBox(QStringLiteral("仅限"));
    row->addWidget(m_countryOnly);
    m_countries = new QComboBox;
    m_countries->addItems(SearchFilter::countries());
    m_countries->setMinimumContentsLength(6);
    // Disabled until the country-only box is ticked.
    m_countries->setEnabled(false);
    row->addWidget(m_countries);
    row->addStretch(1);

    connect(m_genres, &QComboBox::currentTextChanged, &m_controller, &SearchController::setGenre);
    connect(m_countries, &QComboBox::currentTextChanged, &m_controller, &SearchController::setCountry);
    // clicked, not toggled, so this reacts only to the user's clicks. Clearing the box also sends
    // an empty text to the controller through textChanged.
    connect(m_countryOnly, &QCheckBox::clicked, this, [this](bool checked) {
        m_countries->setEnabled(checked);
        m_controller.setRestrictToCountry(checked);
        m_box->clear();
    });
    return page;
}

void SearchBar::toggleMode()
{
    m_controller.toggleMode();
    // The page follows the controller's mode after the flip: fuzzy shows page 1, standard shows
    // the toolbar on page 0.
    m_pages->setCurrentIndex(m_controller.mode() == SearchController::Mode::Fuzzy ? 1 : 0);
}

void SearchBar::clearBox()
{
    m_box->clear();
    QPalette pal = m_box->palette();
    // Sets the colour directly; the next stateChanged from the controller replaces it with
    // boxColour().
    pal.setColor(QPalette::Base, QColor::fromRgb(SearchController::NormalColour));
    m_box->setPalette(pal);
}

void SearchBar::setSearchEnabled(bool enabled)
{
    // Only the box's enabled state changes here.
    m_box->setEnabled(enabled);
}

void SearchBar::showState()
{
    const bool fuzzy = m_controller.mode() == SearchController::Mode::Fuzzy;
    m_modeButton->setIcon(AppIcons::picture(fuzzy ? FuzzyPicture : StandardPicture));
    m_modeButton->setToolTip(fuzzy ? QStringLiteral("当前模式: 模糊查询 (ALT + M)")
                                   : QStringLiteral("当前模式: 标准查询 (ALT + M)"));
    m_modeButton->setStatusTip(QStringLiteral("查找模式切换 Alt + M"));
    m_tvOnly->setVisible(m_controller.tvOnlyButtonVisible());
    QPalette pal = m_box->palette();
    pal.setColor(QPalette::Base, QColor::fromRgb(m_controller.boxColour()));
    m_box->setPalette(pal);
}

bool SearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        // A key typed into the box searches the whole catalogue: the tree goes
        // to "所有电台" before the character reaches the box.
        // Character keys only (navigation keys leave the tree alone).
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty())
            m_controller.goToAllStations();
        else if (event->type() == QEvent::MouseButtonDblClick) {
            clearBox();
            // Consumed, so the box does not also act on the double-click itself.
            return true;
        }
    }
    // All other events of the box, and every event of other watched objects, take the normal path.
    return QWidget::eventFilter(watched, event);
}

} // namespace kes
