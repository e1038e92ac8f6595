/*
 * Walks a category tree and, for each node that applies a catalogue filter of its own, sets that
 * filter on the given table and records the matching row count, or -1 and the parse error.
 * catalogueFilter decides which nodes qualify using showsUserRows and NodeRules::select. The
 * table's filter, filtering and case option change as a side effect and stay changed.
 */
#include "catalogue/TreeCoverage.h"

#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"

#include <optional>

namespace kes {

namespace {

QString pathOf(const TreeNode *node)
{
    QStringList texts;
    // Stops at the node without a parent, so the root's text is left out: a grandchild of the root
    // gives "A/B".
    for (; node && node->parent(); node = node->parent())
        texts.prepend(node->text);
    return texts.join(QLatin1Char('/'));
}

// The filter a node applies to the catalogue, or nullopt when it applies none of its own.
std::optional<QString> catalogueFilter(const TreeNode *node, bool isRoot)
{
    // A root has no parent text to pass on.
    const QString parentText = isRoot ? QString() : node->parentText();
    if (isRoot || TreeCoverage::showsUserRows(node->text, parentText))
        return std::nullopt;
    const NodeSelection selection = NodeRules::select(node->text, parentText, false);
    if (selection.page != NodeSelection::Page::StationGrid || !selection.filtering)
        return std::nullopt;
    if (selection.localProvinceView)
        return NodeRules::centralStationsFilter();
    return selection.filterText;
}

} // namespace

bool TreeCoverage::showsUserRows(const QString &text, const QString &parentText)
{
    return parentText == NodeTexts::Favourites || text == NodeTexts::Favourites || text == NodeTexts::ListenedToday
           || text == NodeTexts::UserDefined || text == NodeTexts::Pg18 || text == NodeTexts::StationTasks;
}

QList<TreeCoverage::Node> TreeCoverage::measure(const CategoryTree &tree, StationTable &table)
{
    QList<Node> nodes;
    // Case sensitivity is set once for the whole walk, so every count uses the same comparison.
    table.setCaseInsensitive(false); // as the local-province view and a fresh table have it
    tree.walk([&](TreeNode *node, int depth) {
        // Depth 0 marks a root, which shows all rows and is not measured.
        const std::optional<QString> filter = catalogueFilter(node, depth == 0);
        if (!filter)
            return true;
        Node measured;
        measured.path = pathOf(node);
        measured.filterText = *filter;
        // A filter that fails to parse leaves the previous filter in place, so the count is not
        // read.
        if (table.setFilter(*filter)) {
            table.setFiltered(true);
            measured.rows = table.count();
        } else {
            measured.rows = -1;
            measured.error = table.errorString();
        }
        nodes.append(measured);
        return true;
    });
    return nodes;
}

} // namespace kes
