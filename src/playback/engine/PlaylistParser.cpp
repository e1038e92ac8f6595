/*
 * Recognises radio playlists by path extension or content type and takes the addresses out of
 * them. entries looks at the first 512 bytes to choose PLS, ASX or XSPF parsing, with M3U as the
 * default. It then resolves each entry against the playlist's own address and drops those that
 * resolve to nothing. Parsing is plain text search, not a full XML or INI parser.
 */
#include "playback/engine/PlaylistParser.h"

#include "playback/engine/ContentType.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace kes::engine {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string &text)
{
    // Byte-order-mark bytes are stripped only at the front; the end loses whitespace only.
    const auto first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string pathOf(const std::string &url)
{
    // The query and fragment are cut so "x.pls?id=1" still ends in ".pls", and the path is
    // lowercased so ".PLS" matches.
    std::string path = url.substr(0, url.find_first_of("?#"));
    return lower(path);
}

bool endsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string unescapeXml(std::string text)
{
    const std::pair<const char *, const char *> entities[]
        = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    // Entities are replaced one kind at a time, in the order of this table.
    for (const auto &[from, to] : entities) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::char_traits<char>::length(from), to);
    }
    return text;
}

} // namespace

bool PlaylistParser::looksLikePlaylist(const std::string &url, const std::string &contentType)
{
    const std::string path = pathOf(url);
    for (const char *ext : {".pls", ".m3u", ".asx", ".xspf", ".wax", ".wvx"}) {
        if (endsWith(path, ext))
            return true;
    }
    // Falls back on the content type when the path has no known extension.
    const std::string type = ContentType::mediaType(contentType);
    return type == "audio/x-scpls" || type == "audio/scpls" || type == "audio/x-mpegurl" || type == "audio/mpegurl"
           || type == "video/x-ms-asx" || type == "video/x-ms-asf-plugin" || type == "audio/x-ms-wax"
           || type == "application/xspf+xml";
}

bool PlaylistParser::isHlsPlaylist(const std::string &body)
{
    // The HLS tag prefix anywhere in the body marks it as HLS.
    return body.find("#EXT-X-") != std::string::npos;
}

std::vector<std::string> PlaylistParser::entries(const std::string &body, const std::string &base)
{
    // Only the first 512 bytes choose the format, lowercased so "[Playlist]" matches too.
    const std::string head = lower(body.substr(0, 512));
    std::vector<std::string> found;
    if (head.find("[playlist]") != std::string::npos)
        found = plsEntries(body);
    else if (head.find("<asx") != std::string::npos)
        found = xmlEntries(body, "ref", "href");
    else if (head.find("<playlist") != std::string::npos || head.find("xspf") != std::string::npos)
        found = xmlEntries(body, "location", "");
    else
        found = m3uEntries(body);
    for (auto &entry : found)
        entry = resolve(entry, base);
    // Entries that resolve rejects come back empty and are removed here.
    found.erase(std::remove(found.begin(), found.end(), std::string()), found.end());
    return found;
}

std::vector<std::string> PlaylistParser::plsEntries(const std::string &body)
{
    // FileN=address, ordered by N (not by line order).
    std::vector<std::pair<int, std::string>> numbered;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        line = trim(line);
        // "File1=..." matches in any case; lines such as "Title1=" or "NumberOfEntries=" are
        // skipped.
        if (lower(line.substr(0, 4)) != "file")
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // atoi gives 0 for a missing or non-numeric number, so "File=x" sorts as 0.
        const int number = std::atoi(line.substr(4, eq - 4).c_str());
        numbered.emplace_back(number, trim(line.substr(eq + 1)));
    }
    // Stable, so equal numbers keep line order; File2=b followed by File1=a gives [a, b].
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> result;
    for (auto &[number, address] : numbered)
        result.push_back(address);
    return result;
}

std::vector<std::string> PlaylistParser::m3uEntries(const std::string &body)
{
    std::vector<std::string> result;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        line = trim(line);
        // Comments and #EXT directives are skipped; every other non-empty line is an entry.
        if (!line.empty() && line[0] != '#')
            result.push_back(line);
    }
    return result;
}

std::vector<std::string> PlaylistParser::xmlEntries(const std::string &body, const std::string &tag,
                                                    const std::string &attribute)
{
    // Element text (<location>..</location>) or an attribute (<ref href="..."/>),
    // matched without regard to case as players of these formats do.
    std::vector<std::string> result;
    const std::string lowered = lower(body);
    const std::string open = "<" + tag;
    // Searches the lowered copy; its offsets also index body, since tolower keeps the length.
    for (auto at = lowered.find(open); at != std::string::npos; at = lowered.find(open, at + 1)) {
        const auto close = lowered.find('>', at);
        if (close == std::string::npos)
            break;
        // The character after the tag name must end it, so "<refresh" is not taken for "<ref".
        const char after = lowered[at + open.size()];
        if (after != '>' && after != ' ' && after != '/' && after != '\t' && after != '\n' && after != '\r')
            continue;
        if (attribute.empty()) {
            // For element text, the value is what lies between the '>' and the closing tag.
            const auto end = lowered.find("</" + tag, close);
            // A missing closing tag ends the scan.
            if (end == std::string::npos)
                break;
            result.push_back(trim(unescapeXml(body.substr(close + 1, end - close - 1))));
            continue;
        }
        // The attribute is found by substring search and must come before the tag's '>'.
        const auto name = lowered.find(attribute, at);
        if (name == std::string::npos || name > close)
            continue;
        // Either quote opens the value, which runs to the next quote of the same kind.
        const auto quote = body.find_first_of("\"'", name);
        if (quote == std::string::npos || quote > close)
            continue;
        const auto endQuote = body.find(body[quote], quote + 1);
        // An unterminated value ends the scan.
        if (endQuote == std::string::npos)
            break;
        result.push_back(trim(unescapeXml(body.substr(quote + 1, endQuote - quote - 1))));
    }
    return result;
}

std::string PlaylistParser::resolve(const std::string &entry, const std::string &base)
{
    // A base without "://" makes every entry empty, so a playlist read from a local file yields no
    // addresses.
    const auto scheme = base.find("://");
    // A list from the network never makes us open local files.
    const bool windowsPath = entry.size() > 2 && std::isalpha(static_cast<unsigned char>(entry[0])) && entry[1] == ':'
                             && (entry[2] == '\\' || entry[2] == '/');
    // Drive paths, backslash paths and file: addresses are rejected.
    if (entry.empty() || windowsPath || entry[0] == '\\' || lower(entry.substr(0, 5)) == "file:"
        || scheme == std::string::npos)
        return {};
    // Absolute addresses are kept as written.
    if (entry.find("://") != std::string::npos)
        return entry;
    if (entry[0] == '/') {
        const auto hostEnd = base.find('/', scheme + 3);
        return base.substr(0, hostEnd) + entry;
    }
    const std::string path = base.substr(0, base.find_first_of("?#"));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash < scheme + 3)
        return path + "/" + entry;
    return path.substr(0, slash + 1) + entry;
}

} // namespace kes::engine
