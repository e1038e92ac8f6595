#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace kes {

class StationTable;

// The station search over the station table, without widgets: the search box's
// text, the mode (standard or fuzzy) and the fuzzy-mode choices, and what each
// change does to the table's view. The search bar binds its widgets to it.
class SearchController : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Standard,
        Fuzzy
    };
    static constexpr quint32 NormalColour = 0xFFFFFFFF;
    static constexpr quint32 NoResultColour = 0xFFFFEBCD; // red 255, green 235, blue 205

    explicit SearchController(StationTable &table, QObject *parent = nullptr);

    // Go to the tree node "所有电台" (the window selects it).
    std::function<void()> goToAllStations = [] {};
    // The grid's selection handling, run after each search.
    std::function<void()> runSelectionHandling = [] {};

    QString text() const { return m_text; }
    Mode mode() const { return m_mode; }
    QString genre() const { return m_genre; }
    QString country() const { return m_country; }
    bool restrictToCountry() const { return m_restrictToCountry; }
    quint32 boxColour() const { return m_boxColour; }
    bool tvOnlyButtonVisible() const { return !m_text.isEmpty(); }

    // The box's text changed: filters the table (all rows for an empty text).
    void setText(const QString &text);
    // Standard <-> fuzzy; the filter waits for the next change of text or list.
    void toggleMode();
    // A list changed: the filter is set again, filtering stays as it was.
    void setGenre(const QString &genre);
    void setCountry(const QString &country);
    // "仅限" clicked; the box is cleared by the caller (so all rows show).
    void setRestrictToCountry(bool on);
    // The TV-only button: TV stations whose name begins with the text.
    void showTvOnly();

Q_SIGNALS:
    // Colour, TV-only button or mode changed.
    void stateChanged();

private:
    void applyListChange();
    void setBoxColour(quint32 colour);

    StationTable &m_table;
    QString m_text;
    Mode m_mode = Mode::Standard;
    QString m_genre;
    QString m_country;
    bool m_restrictToCountry = false;
    quint32 m_boxColour = NormalColour;
};

} // namespace kes
