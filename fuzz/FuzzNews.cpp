// The database news file (cn1.xml) from the product's server: any bytes read
// without harm, and a catalogue version is a number or nothing.
#include "FuzzCheck.h"

#include "online/DatabaseNews.h"

using namespace kes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    const std::optional<DatabaseNews> news = DatabaseNews::parse(bytes);
    const QString version = news ? news->serverVersion() : QString::fromUtf8(bytes.left(64));
    const std::optional<qint32> number = DatabaseNews::versionNumber(version);
    fuzz::require(!number || *number >= 0, "a version is a number from decimal digits");
    const std::optional<bool> newer = DatabaseNews::isNewer(version, version);
    fuzz::require(newer.has_value() == number.has_value() && !newer.value_or(false),
                  "a version is never newer than itself");
    return 0;
}
