#pragma once

#include <QString>
#include <QStringList>

namespace kes {

// Filter texts of the station search, as pure functions of the search box's
// text and the fuzzy-mode choices. Every text is a filter of the station table
// (see FilterExpression).
class SearchFilter {
public:
    // A text whose first character lies outside ASCII (a Chinese character on a
    // Chinese desktop: a lead byte of the multi-byte ANSI code page) is searched
    // in five fields at once, with exact letter case, whatever the mode.
    static bool isMultiByteSearch(const QString &text);
    static QString multiByteFilter(const QString &text);
    // Standard mode: names beginning with the trimmed text. The text goes in
    // unquoted, so an apostrophe makes the filter text invalid.
    static QString standardFilter(const QString &text);
    // Fuzzy mode: names containing the lower-cased text within a genre, and
    // within a country when restrictToCountry.
    static QString fuzzyFilter(const QString &text, const QString &genre, bool restrictToCountry,
                               const QString &country);
    // The TV-only button: TV stations whose name begins with the trimmed text.
    static QString tvOnlyFilter(const QString &text);

    // The fuzzy mode's lists, in their order; the first entry is chosen at start.
    static QStringList genres();
    static QStringList countries();
};

} // namespace kes
