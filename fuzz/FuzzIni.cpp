// The INI reader with the Windows profile rules: any file reads; every key
// reads as text and as a number; writing one key and saving keeps every other
// key's value and reads the new value back.
#include "FuzzCheck.h"

#include "settings/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kes;

namespace {

struct Value {
    QString section, key, text;
};

QList<Value> everyValue(const IniFile &ini)
{
    QList<Value> values;
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            values.append({section, key, ini.readString(section, key)});
            ini.readInt(section, key, 7);
            ini.readBool(section, key, true);
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("option.dat"));
    {
        QFile file(path);
        fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file opens");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile ini(path);
    const QList<Value> before = everyValue(ini);

    const QString value = QStringLiteral("新值 1");
    ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Written"), value);
    fuzz::require(ini.save(), "the file saves");
    IniFile reread(path);
    fuzz::require(reread.readString(QStringLiteral("Fuzz"), QStringLiteral("Written")) == value,
                  "a written key reads back");
    for (const Value &old : before) {
        if (old.section.compare(QStringLiteral("Fuzz"), Qt::CaseInsensitive) == 0
            && old.key.compare(QStringLiteral("Written"), Qt::CaseInsensitive) == 0)
            continue;
        fuzz::require(reread.readString(old.section, old.key) == ini.readString(old.section, old.key),
                      "saving keeps the other keys' values");
    }
    return 0;
}
