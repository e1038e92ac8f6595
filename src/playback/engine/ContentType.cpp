/*
 * Reduces a Content-Type header to its bare, lower-case media type.
 */
#include "playback/engine/ContentType.h"

#include <algorithm>
#include <cctype>

namespace kes::engine {

std::string ContentType::mediaType(const std::string &header)
{
    // Without a ';', find returns npos and the whole header is kept.
    std::string type = header.substr(0, header.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return type;
}

} // namespace kes::engine
