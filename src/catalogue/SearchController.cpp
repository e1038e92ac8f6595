/*
 * Turns search-box and fuzzy-list changes into filter texts from SearchFilter and applies them to
 * the StationTable view. It keeps the box colour and the TV-only button state, and emits
 * stateChanged when either changes. setText wraps the whole filter switch in a Batch so the grid
 * sees one reset. Filtering is turned off before a new filter is set and back on after; when the
 * table rejects the filter text, the earlier filtered state is restored. goToAllStations and
 * runSelectionHandling are callbacks the window installs: the first runs before a non-empty
 * search, the second after every search that is not rejected.
 */
#include "catalogue/SearchController.h"

#include "catalogue/SearchFilter.h"
#include "catalogue/StationTable.h"

namespace kes {

namespace {

// Suspends the grid's updates for one search step; the view is rebuilt once.
class Batch {
public:
    // disableControls and enableControls nest by a counter in the table, so a Batch inside another
    // only resets the view when the outermost one ends.
    explicit Batch(StationTable &table)
        : m_table(table)
    {
        m_table.disableControls();
    }
    // Runs on every exit from the scope, so the early return in setText also re-enables the grid.
    ~Batch() { m_table.enableControls(); }
    // Copying would pair one disableControls with two enableControls calls.
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    StationTable &m_table;
};

} // namespace

// The fuzzy-mode choices start on the first entry of each list.
SearchController::SearchController(StationTable &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_genre(SearchFilter::genres().constFirst())
    , m_country(SearchFilter::countries().constFirst())
{
}

void SearchController::setText(const QString &text)
{
    // Taken before m_text changes: the button shows exactly when the text is non-empty, so
    // comparing before and after tells whether stateChanged is due. For example "" to "a" emits,
    // but "a" to "ab" does not.
    const bool buttonWasVisible = tvOnlyButtonVisible();
    m_text = text;
    {
        Batch batch(m_table);
        if (text.isEmpty()) {
            // Switching filtering off first lets setFilter store the empty filter without
            // rebuilding; switching it on rebuilds the view once under that filter.
            m_table.setFiltered(false);
            m_table.setFilter(QString());
            m_table.setFiltered(true);
            setBoxColour(NormalColour);
        } else {
            goToAllStations();
            // Remembered so a rejected filter can restore it; switching off first keeps setFilter
            // from rebuilding before the new filter is fully in place.
            const bool wasFiltered = m_table.isFiltered();
            m_table.setFiltered(false);
            QString filter;
            // Case sensitivity is set before the filter so the rebuild in setFiltered(true) uses
            // it; for a non-ASCII first character the mode plays no part.
            if (SearchFilter::isMultiByteSearch(text)) {
                m_table.setCaseInsensitive(false);
                filter = SearchFilter::multiByteFilter(text);
            } else {
                m_table.setCaseInsensitive(true);
                filter = m_mode == Mode::Fuzzy
                             ? SearchFilter::fuzzyFilter(text, m_genre, m_restrictToCountry, m_country)
                             : SearchFilter::standardFilter(text);
            }
            if (!m_table.setFilter(filter)) {
                // An invalid filter text (an apostrophe in a name prefix): no
                // message, and the view keeps the rows it had.
                m_table.setFiltered(wasFiltered);
                if (buttonWasVisible != tvOnlyButtonVisible())
                    Q_EMIT stateChanged();
                return;
            }
            m_table.setFiltered(true);
            // A filter that leaves no rows turns the box NoResultColour; setBoxColour emits only
            // when the colour actually differs.
            setBoxColour(m_table.isEmpty() ? NoResultColour : NormalColour);
        }
    }
    // Emitted after the Batch has ended, so listeners see the rebuilt view.
    if (buttonWasVisible != tvOnlyButtonVisible())
        Q_EMIT stateChanged();
    // Reached for accepted filters and for the empty text; the rejected path returns before it.
    runSelectionHandling();
}

void SearchController::toggleMode()
{
    m_mode = m_mode == Mode::Standard ? Mode::Fuzzy : Mode::Standard;
    Q_EMIT stateChanged();
}

void SearchController::setGenre(const QString &genre)
{
    m_genre = genre;
    applyListChange();
}

void SearchController::setCountry(const QString &country)
{
    m_country = country;
    applyListChange();
}

void SearchController::setRestrictToCountry(bool on)
{
    m_restrictToCountry = on;
}

void SearchController::applyListChange()
{
    // Builds the filter in the active mode from the stored text and choices. Unlike setText it
    // does not batch, set case sensitivity or test for multi-byte text, and setFilter rebuilds the
    // view only when filtering is already on.
    const QString filter = m_mode == Mode::Fuzzy
                               ? SearchFilter::fuzzyFilter(m_text, m_genre, m_restrictToCountry, m_country)
                               : SearchFilter::standardFilter(m_text);
    // Filtering stays on or off as it was; an invalid text leaves the view.
    m_table.setFilter(filter);
}

void SearchController::showTvOnly()
{
    // One view reset covers the off/on switch. Mode, genre and country play no part, and case
    // sensitivity stays as the last setText left it.
    Batch batch(m_table);
    const bool wasFiltered = m_table.isFiltered();
    m_table.setFiltered(false);
    if (!m_table.setFilter(SearchFilter::tvOnlyFilter(m_text))) {
        m_table.setFiltered(wasFiltered);
        return;
    }
    m_table.setFiltered(true);
}

void SearchController::setBoxColour(quint32 colour)
{
    // Equal colours send no signal, so repeated searches with results do not emit.
    if (colour == m_boxColour)
        return;
    m_boxColour = colour;
    Q_EMIT stateChanged();
}

} // namespace kes
