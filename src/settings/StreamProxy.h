#pragma once

#include <QString>

#include <optional>

namespace kes {

class Settings;

// The proxy a stream is opened with, from the proxy switch (`openproxy`) and
// the proxy address (`proxyadd`). The switch is the old program's "no proxy"
// switch in effect: on means no proxy at all; off hands the address to the
// engine, where an empty address means the system's proxy settings (the
// http_proxy environment). Nothing machine-wide is ever changed.
class StreamProxy {
public:
    // nullopt: no proxy; "": the system's; else "host:port".
    static std::optional<QString> forStreams(bool switchOn, const QString &address);
    static std::optional<QString> forStreams(const Settings &settings);
};

} // namespace kes
