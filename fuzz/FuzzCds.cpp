// The station-table file (rd.cds): any bytes decode to rows or to an error
// message, and rows that decoded survive a save and a second load unchanged.
#include "FuzzCheck.h"

#include "catalogue/CdsFormat.h"

using namespace kes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CdsFormat::LoadResult loaded = CdsFormat::decode(fuzz::input(data, size));
    if (!loaded.ok) {
        fuzz::require(!loaded.error.isEmpty(), "a refused table names its error");
        return 0;
    }
    const CdsFormat::LoadResult again = CdsFormat::decode(CdsFormat::encode(loaded.rows));
    fuzz::require(again.ok, "a written table loads");
    fuzz::require(again.rows == loaded.rows, "a written table loads the same rows");
    return 0;
}
