// What a station sends as text: the header tag block (NUL-separated texts),
// the META tag and its title, decoded as UTF-8 or GB18030.
#include "FuzzCheck.h"

#include "playback/PlayerRules.h"
#include "playback/StreamText.h"

using namespace kes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);

    const QByteArray title = StreamText::streamTitle(bytes);
    fuzz::require(title.isEmpty() || bytes.contains(title), "the title is a part of the tag");
    fuzz::require(title.isEmpty() || StreamText::hasTitle(bytes), "a title comes from a StreamTitle field");
    StreamText::decode(title);
    StreamText::decode(bytes);

    const QList<QByteArray> tags = PlayerRules::splitTags(bytes);
    for (const QByteArray &tag : tags)
        fuzz::require(!tag.isEmpty() && !tag.contains('\0'), "tags are non-empty texts without NUL");
    const QList<PlayerStatus> statuses = PlayerRules::headerStatuses(tags);
    fuzz::require(statuses.size() <= tags.size(), "at most one status per header");
    StreamText::stationName(tags);
    return 0;
}
