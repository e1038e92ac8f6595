#pragma once

#include "catalogue/CategoryTree.h"

#include <QList>
#include <QString>

namespace kes {

class StationTable;

// How many rows of a station table each browsing node of a category tree shows:
// the catalogue maintainers' check that no node of the shipped tree is empty.
//
// Only nodes whose filter selects catalogue rows are measured. Left out are the
// roots (all rows), nodes that open another page, nodes without a rule of their
// own (they keep the previous filter), and the nodes of the user's own rows:
// favourites and their groups, listened today, user-defined stations, the PG18+
// list (downloaded on demand) and the station tasks. The local-province node is
// measured with its fallback (names beginning with "中央台"), since its own
// filter depends on the user's province.
class TreeCoverage {
public:
    struct Node {
        QString path;       // texts from the root, joined by "/"
        QString filterText; // the filter the node applies
        int rows = 0;       // rows of the table it shows; -1 when the filter does not parse
        QString error;      // why the filter does not parse
    };

    // Measures the nodes in display order. The table's filter, filtering and
    // case option are left as the check set them.
    static QList<Node> measure(const CategoryTree &tree, StationTable &table);

    // Whether the node shows the user's own rows rather than catalogue rows.
    static bool showsUserRows(const QString &text, const QString &parentText);
};

} // namespace kes
