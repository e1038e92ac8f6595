#pragma once

#include <QString>

// Addresses of the local test peers started by tests/servers/servers.sh.
class TestPeers {
public:
    // A value the start script wrote (e.g. "HTTP_PORT"); fails the test when missing.
    static QString value(const QString &key);
    static QString httpBase(); // "http://127.0.0.1:PORT" of the static HTTP server
    static QString stateDir();
    static QString fixture(const QString &relative); // path under tests/fixtures
};
