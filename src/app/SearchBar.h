#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace kes {

class SearchController;

// The strip above the station grid: two pages ("Default" the main toolbar, "1"
// the fuzzy-search lists), the search-mode button and the search box with its
// TV-only button. Binds the widgets to a SearchController.
class SearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int StripHeight = 28;

    SearchBar(SearchController &controller, QWidget *toolbar, QWidget *parent = nullptr);

    QLineEdit *box() const { return m_box; }
    QAction *tvOnlyButton() const { return m_tvOnly; }
    QToolButton *modeButton() const { return m_modeButton; }
    QStackedWidget *pages() const { return m_pages; }
    QComboBox *genreList() const { return m_genres; }
    QCheckBox *countryOnly() const { return m_countryOnly; }
    QComboBox *countryList() const { return m_countries; }

    // The mode button's command (also Alt+M).
    void toggleMode();
    // Empties the box (the search then shows every row) and colours it white.
    void clearBox();
    // Every control but the mode button's action can be disabled at once (the
    // plan list disables the search box).
    void setSearchEnabled(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFuzzyPage();
    void showState();

    SearchController &m_controller;
    QStackedWidget *m_pages = nullptr;
    QComboBox *m_genres = nullptr;
    QCheckBox *m_countryOnly = nullptr;
    QComboBox *m_countries = nullptr;
    QToolButton *m_modeButton = nullptr;
    QLineEdit *m_box = nullptr;
    QAction *m_tvOnly = nullptr;
};

} // namespace kes
