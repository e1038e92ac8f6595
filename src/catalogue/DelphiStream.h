#pragma once

#include "catalogue/DelphiComponent.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kes {

// Reader and writer of Delphi binary component streams: the 4-byte signature
// "TPF0" followed by one component (class name, object name, properties, child
// components). The reader accepts every value type of the format, nested lists,
// collections and child objects, and refuses malformed or truncated input with
// a message naming the offset; it never reads past the end of its input.
// write(read(x)) reproduces x byte for byte (trailing bytes after the component
// are ignored by the reader).
class DelphiStream {
public:
    static constexpr char Signature[] = "TPF0";
    // Deeper nesting of objects, lists and collections is refused.
    static constexpr int MaxNesting = 100;

    static std::optional<DelphiObject> read(const QByteArray &stream, QString *error = nullptr);
    // Empty when the component cannot be written (a short string longer than
    // 255 bytes, a payload of the wrong size for its type); *error says why.
    static QByteArray write(const DelphiObject &component, QString *error = nullptr);
};

} // namespace kes
