// Station playlists (.pls, .m3u, .asx, .xspf) as a server sends them: any
// body gives a list of absolute network addresses, never a local file.
#include "FuzzCheck.h"

#include "playback/engine/PlaylistParser.h"

using kes::engine::PlaylistParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string body(reinterpret_cast<const char *>(data), size);
    PlaylistParser::looksLikePlaylist(body, body);
    PlaylistParser::isHlsPlaylist(body);
    for (const char *base :
         {"http://127.0.0.1:8000/lists/station.pls", "http://127.0.0.1:8000", "https://h/a?x=/y#z"}) {
        for (const std::string &entry : PlaylistParser::entries(body, base)) {
            kes::fuzz::require(!entry.empty(), "no empty entry");
            kes::fuzz::require(entry.find("://") != std::string::npos, "entries are absolute addresses");
            kes::fuzz::require(entry.compare(0, 5, "file:") != 0, "a network list names no local file");
        }
    }
    return 0;
}
