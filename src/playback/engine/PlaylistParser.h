#pragma once

#include <string>
#include <vector>

namespace kes::engine {

// Reads the entries of a station playlist (.pls, .m3u, .asx, .xspf) in order.
class PlaylistParser {
public:
    // True when the address or the content type names a playlist format we
    // follow (HLS playlists are media, not station lists).
    static bool looksLikePlaylist(const std::string &url, const std::string &contentType);
    static bool isHlsPlaylist(const std::string &body);
    // Entries as absolute addresses (relative ones resolved against base).
    static std::vector<std::string> entries(const std::string &body, const std::string &base);

private:
    static std::vector<std::string> plsEntries(const std::string &body);
    static std::vector<std::string> m3uEntries(const std::string &body);
    static std::vector<std::string> xmlEntries(const std::string &body, const std::string &tag,
                                               const std::string &attribute);
    static std::string resolve(const std::string &entry, const std::string &base);
};

} // namespace kes::engine
