#pragma once

#include "catalogue/CategoryTree.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kes {

// The readable form of a category tree (data/tree.txt, `kescat tree-dump`),
// UTF-8, one node per line in display order:
//
//   <2 blanks per depth><text>\t<image>\t<selected>\t<state>\t<overlay>\t<expanded>[\t0]
//
// The text escapes backslash, tab, LF and CR as \\, \t, \n, \r, and a leading
// blank as \s (blanks elsewhere are literal); a UTF-16 surrogate without its
// partner, which UTF-8 cannot carry, is written \uXXXX. A disabled node carries a sixth
// field 0; enabled nodes have none, so format(parse(x)) == x for any text this
// class writes, and parse(format(t)) reproduces every stored field of t.
// Empty lines are ignored; CRLF line ends are accepted.
class TreeText {
public:
    static QByteArray format(const CategoryTree &tree);
    static std::optional<CategoryTree> parse(const QByteArray &text, QString *error = nullptr);

    static QString escape(const QString &text);
    // nullopt for an unknown escape or a backslash at the end.
    static std::optional<QString> unescape(const QString &escaped);
};

} // namespace kes
