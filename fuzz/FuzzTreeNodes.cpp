// The node records of the tree file (the binary property "Items.NodeData"),
// fuzzed directly so the fuzzer need not build a component stream around
// them: any bytes decode to a tree or an error; a decoded tree encodes and
// decodes to the same nodes.
#include "FuzzCheck.h"

#include "catalogue/TreeNodeData.h"

using namespace kes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<CategoryTree> tree = TreeNodeData::decode(fuzz::input(data, size), &error);
    if (!tree) {
        fuzz::require(!error.isEmpty(), "refused node data names its error");
        return 0;
    }
    const QByteArray encoded = TreeNodeData::encode(*tree, &error);
    fuzz::require(!encoded.isEmpty(), "decoded nodes can be encoded");
    const std::optional<CategoryTree> again = TreeNodeData::decode(encoded, &error);
    fuzz::require(again && again->sameAs(*tree), "encoded nodes decode to the same tree");
    return 0;
}
