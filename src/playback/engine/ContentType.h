#pragma once

#include <string>

namespace kes::engine {

// The parts of an HTTP Content-Type header the engine decides by.
class ContentType {
public:
    // The bare media type ("audio/mpeg"): lower case, parameters and spaces
    // dropped, as servers send "Audio/MPEG ; charset=UTF-8" and the like.
    static std::string mediaType(const std::string &header);
};

} // namespace kes::engine
