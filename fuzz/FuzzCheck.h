#pragma once

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: the input as an owned, NUL-terminated byte
// array (so a read past its end is caught by AddressSanitizer), and a check
// that aborts with a message, which libFuzzer records as a finding.
namespace kes::fuzz {

inline QByteArray input(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

} // namespace kes::fuzz
