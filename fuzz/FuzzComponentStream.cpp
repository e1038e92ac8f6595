// The component stream of the tree file (rd.dat): any bytes read to a
// component or to an error; a component that was read writes back as the bytes
// it came from; a tree file that was read saves to a stream that reads back
// to the same nodes.
#include "FuzzCheck.h"

#include "catalogue/DelphiStream.h"
#include "catalogue/TreeFile.h"

using namespace kes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    QString error;
    const std::optional<DelphiObject> component = DelphiStream::read(bytes, &error);
    if (!component) {
        fuzz::require(!error.isEmpty(), "a refused stream names its error");
        return 0;
    }
    const QByteArray written = DelphiStream::write(*component, &error);
    fuzz::require(!written.isEmpty(), "a component that was read can be written");
    fuzz::require(bytes.startsWith(written), "a component writes back byte for byte");

    TreeFile file;
    if (!file.read(bytes)) {
        fuzz::require(!file.errorString().isEmpty(), "a refused tree file names its error");
        return 0;
    }
    const QByteArray saved = file.toStream(file.tree());
    fuzz::require(!saved.isEmpty(), "a tree that was read can be saved");
    TreeFile reread;
    fuzz::require(reread.read(saved), "a saved tree file reads");
    fuzz::require(reread.tree().sameAs(file.tree()), "a saved tree file reads the same nodes");
    return 0;
}
