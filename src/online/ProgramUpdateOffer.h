#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kes {

// What the description file update.xml offers. The file is read by position,
// not by element names: the first child node of the root's first, second,
// third and fourth child elements holds the offered build number (a decimal
// integer), its display name, the release notes and the SHA-256 of the new
// program file (64 hex digits). A file that is not well-formed XML, has fewer
// than four child elements, or whose number or checksum does not read offers
// nothing: a program file that cannot be verified is never offered.
struct ProgramUpdateOffer {
    int build = 0;
    QString name;
    QString notes;
    QByteArray sha256; // the 32 bytes of the digest

    static std::optional<ProgramUpdateOffer> parse(const QByteArray &xml);
    // Reads and parses a file; nothing when it cannot be read.
    static std::optional<ProgramUpdateOffer> load(const QString &path);
};

} // namespace kes
