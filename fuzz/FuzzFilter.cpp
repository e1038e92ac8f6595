// The filter language: any text parses to an expression or to a syntax error
// whose position lies within the text; a parsed expression tests a row in
// both case modes.
#include "FuzzCheck.h"

#include "catalogue/FilterExpression.h"

using namespace kes;

namespace {

class FixedRow : public FilterRow {
public:
    QStringView text(Field field) const override
    {
        static const QString texts[] = {QStringLiteral("中国之声"), QStringLiteral("中国"), QString(),
                                        QStringLiteral("128kbps"), QStringLiteral("http://127.0.0.1/a%b'c")};
        return texts[fieldIndex(field) % 5];
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::input(data, size));
    try {
        const FilterExpression filter = FilterExpression::parse(text);
        const FixedRow row;
        filter.matches(row, false);
        filter.matches(row, true);
    } catch (const FilterSyntaxError &e) {
        fuzz::require(e.position() >= 0 && e.position() <= text.size(), "the error position lies in the text");
        fuzz::require(!e.message().isEmpty(), "a syntax error has a message");
    }
    return 0;
}
