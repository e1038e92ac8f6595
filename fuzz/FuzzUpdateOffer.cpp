// The program update's description file (update.xml): any bytes read without
// harm, and an offer always carries a whole SHA-256 digest.
#include "FuzzCheck.h"

#include "online/ProgramUpdateOffer.h"

using namespace kes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<ProgramUpdateOffer> offer = ProgramUpdateOffer::parse(fuzz::input(data, size));
    fuzz::require(!offer || offer->sha256.size() == 32, "an offer carries a whole digest");
    return 0;
}
