/*
 * Tests IniFile against real files in a temporary folder: reading strings, integers and booleans
 * with a fallback, and writing values back without disturbing the rest of the file. Each test
 * writes raw bytes with writeAll, opens them with IniFile, then compares what is read or the exact
 * bytes readAll returns after save. Because init deletes test.ini first, no test or data row sees
 * a file left by an earlier one. The rows cover case-blind names, first-match rules for repeated
 * keys and sections, UTF-8, GB18030 and UTF-16 input, and saved files coming out as UTF-8 with the
 * original line ends.
 */
#include "settings/IniFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

// Produces GB18030 bytes with no byte-order mark, so these rows test reading a legacy file that
// gives no hint of its encoding.
QByteArray gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

// WriteBom puts a UTF-16LE byte-order mark before the text; the "UTF-16 with BOM" row depends on
// that mark being in the file.
QByteArray utf16le(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// A missing or unreadable file yields the marker "<missing>" instead of empty bytes, so a
// comparison against the expected content fails visibly and never matches by accident.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Truncate makes shorter content fully replace a longer earlier file. A QVERIFY failure here
// returns only from this helper, but the failure is still recorded for the running test.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Every test function shares the one temporary folder m_dir, and init clears test.ini before each
// test and each data row.
class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Removing the file lets the "missing file" row and the new-file tests start with
    // ini.existed() false.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("test.ini"));
        QFile::remove(m_path);
    }

    // How one value reads: as a string, an integer or a boolean, with a fallback.
    void reading_data()
    {
        // The "as" column picks readString, readInt or readBool; "expected" is the result as text,
        // with "<default>" meaning the fallback was returned.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("as");
        QTest::addColumn<QString>("expected");

        const QByteArray info = "[info]\n";
        QTest::addRow("section and key ignore case") << QByteArray("[INFO]\nShowText=0\n") << "info"
                                                     << "SHOWTEXT"
                                                     << "string"
                                                     << "0";
        // Blanks and tabs around the section name, the key and the value are trimmed, but the
        // blank inside "x y" stays.
        QTest::addRow("blanks around key and value trimmed") << QByteArray("[ info ]\n  a  =  x y \t\n") << "info"
                                                             << "a"
                                                             << "string"
                                                             << "x y";
        QTest::addRow("quotes stay") << info + "a=\"q\"\n"
                                     << "info"
                                     << "a"
                                     << "string"
                                     << "\"q\"";
        // A key that is present with an empty value returns "", not the fallback; only an absent
        // key falls back.
        QTest::addRow("empty value is not the default") << info + "a=\n"
                                                        << "info"
                                                        << "a"
                                                        << "string"
                                                        << "";
        QTest::addRow("missing key") << info + "b=1\n"
                                     << "info"
                                     << "a"
                                     << "string"
                                     << "<default>";
        QTest::addRow("missing section") << QByteArray("[other]\na=1\n") << "info"
                                         << "a"
                                         << "string"
                                         << "<default>";
        QTest::addRow("missing file") << QByteArray() << "info"
                                      << "a"
                                      << "string"
                                      << "<default>";
        // A key belongs to the most recent section header, so a key under [x] is not found when
        // reading [info].
        QTest::addRow("key of another section") << QByteArray("[info]\n[x]\na=1\n") << "info"
                                                << "a"
                                                << "string"
                                                << "<default>";
        // A key line that comes before any section header belongs to no section and can never be
        // read.
        QTest::addRow("key before any section") << QByteArray("a=1\n[info]\n") << "info"
                                                << "a"
                                                << "string"
                                                << "<default>";
        // A line starting with ';' is a comment, so not even asking for the key ";a" finds it.
        QTest::addRow("comment is no key") << info + ";a=1\n"
                                           << "info"
                                           << ";a"
                                           << "string"
                                           << "<default>";
        // Key names are compared without case, so "A=2" repeats "a", and the first occurrence
        // wins.
        QTest::addRow("first of repeated keys") << info + "a=1\nA=2\n"
                                                << "info"
                                                << "a"
                                                << "string"
                                                << "1";
        // Only the first [info] section counts: b exists only in the later [Info] block, so it
        // falls back even though a section matching the name contains it.
        QTest::addRow("first of repeated sections") << QByteArray("[info]\na=1\n[Info]\na=2\nb=3\n") << "info"
                                                    << "b"
                                                    << "string"
                                                    << "<default>";
        // The line splits at the first '=', so any later '=' stays inside the value.
        QTest::addRow("value with equals sign") << info + "u=http://h/?a=b\n"
                                                << "info"
                                                << "u"
                                                << "string"
                                                << "http://h/?a=b";
        // With CRLF line ends the trailing CR is dropped, so the value is "x", not "x\r".
        QTest::addRow("CRLF line ends") << QByteArray("[info]\r\na=x\r\nb=y\r\n") << "info"
                                        << "a"
                                        << "string"
                                        << "x";
        QTest::addRow("no line end at the end") << info + "a=x"
                                                << "info"
                                                << "a"
                                                << "string"
                                                << "x";
        // The UTF-8 byte-order mark is skipped and does not become part of the first section name.
        QTest::addRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[info]\na=电台\n") << "info"
                                        << "a"
                                        << "string"
                                        << "电台";
        QTest::addRow("UTF-8 Chinese key") << QByteArray("[信息]\n名称=电台\n") << "信息"
                                           << "名称"
                                           << "string"
                                           << "电台";
        // With no byte-order mark this file is not valid UTF-8, so it is read as GB18030; the
        // backslash in the path passes through unchanged.
        QTest::addRow("GB18030 file") << gb18030("[info]\nrecord=D:\\录音文件\nfavouritetime=最后备份于: 2024\n")
                                      << "info"
                                      << "favouritetime"
                                      << "string"
                                      << "最后备份于: 2024";
        QTest::addRow("GB18030 section name") << gb18030("[收音机]\n台=中央人民广播电台\n") << "收音机"
                                              << "台"
                                              << "string"
                                              << "中央人民广播电台";
        QTest::addRow("UTF-16 with BOM") << utf16le("[info]\r\na=电台\r\n") << "info"
                                         << "a"
                                         << "string"
                                         << "电台";

        QTest::addRow("int decimal") << info + "n=42\n"
                                     << "info"
                                     << "n"
                                     << "int"
                                     << "42";
        QTest::addRow("int negative colour") << info + "n=-16777201\n"
                                             << "info"
                                             << "n"
                                             << "int"
                                             << "-16777201";
        QTest::addRow("int plus sign") << info + "n=+7\n"
                                       << "info"
                                       << "n"
                                       << "int"
                                       << "7";
        QTest::addRow("int blanks") << info + "n=  42  \n"
                                    << "info"
                                    << "n"
                                    << "int"
                                    << "42";
        // 0x or 0X marks hexadecimal, and the digits can be any case: 0x1F reads as 31, 0XfF as
        // 255.
        QTest::addRow("int hex 0x") << info + "n=0x1F\n"
                                    << "info"
                                    << "n"
                                    << "int"
                                    << "31";
        QTest::addRow("int hex 0X mixed case") << info + "n=0XfF\n"
                                               << "info"
                                               << "n"
                                               << "int"
                                               << "255";
        QTest::addRow("int hex dollar") << info + "n=$10\n"
                                        << "info"
                                        << "n"
                                        << "int"
                                        << "16";
        // Hex values are taken as a 32-bit pattern, so 0xFFFFFFFF reads as -1 rather than
        // overflowing.
        QTest::addRow("int hex 32-bit pattern") << info + "n=0xFFFFFFFF\n"
                                                << "info"
                                                << "n"
                                                << "int"
                                                << "-1";
        // The whole trimmed value must parse; "12abc" falls back instead of giving 12.
        QTest::addRow("int leading digits only") << info + "n=12abc\n"
                                                 << "info"
                                                 << "n"
                                                 << "int"
                                                 << "<default>";
        QTest::addRow("int word") << info + "n=abc\n"
                                  << "info"
                                  << "n"
                                  << "int"
                                  << "<default>";
        QTest::addRow("int empty") << info + "n=\n"
                                   << "info"
                                   << "n"
                                   << "int"
                                   << "<default>";
        QTest::addRow("int bare 0x") << info + "n=0x\n"
                                     << "info"
                                     << "n"
                                     << "int"
                                     << "<default>";
        // 2147483648 is one more than the largest int and falls back, while -2147483648 in the
        // next row fits exactly.
        QTest::addRow("int decimal overflow") << info + "n=2147483648\n"
                                              << "info"
                                              << "n"
                                              << "int"
                                              << "<default>";
        QTest::addRow("int lowest") << info + "n=-2147483648\n"
                                    << "info"
                                    << "n"
                                    << "int"
                                    << "-2147483648";
        // Nine hex digits are more than 32 bits can hold, so the value falls back instead of being
        // cut short.
        QTest::addRow("int hex too long") << info + "n=0x100000000\n"
                                          << "info"
                                          << "n"
                                          << "int"
                                          << "<default>";
        QTest::addRow("int fraction") << info + "n=1.5\n"
                                      << "info"
                                      << "n"
                                      << "int"
                                      << "<default>";
        // Only ASCII digits count; full-width digits fall back.
        QTest::addRow("int full-width digits") << info + "n=１２\n"
                                               << "info"
                                               << "n"
                                               << "int"
                                               << "<default>";
        QTest::addRow("int missing") << info << "info"
                                     << "n"
                                     << "int"
                                     << "<default>";

        // A boolean is read as an integer: any non-zero value, including -1 and 0x10, is true, and
        // 0 is false.
        QTest::addRow("bool one") << info + "b=1\n"
                                  << "info"
                                  << "b"
                                  << "bool"
                                  << "true";
        QTest::addRow("bool other non-zero") << info + "b=-1\n"
                                             << "info"
                                             << "b"
                                             << "bool"
                                             << "true";
        QTest::addRow("bool hex non-zero") << info + "b=0x10\n"
                                           << "info"
                                           << "b"
                                           << "bool"
                                           << "true";
        QTest::addRow("bool zero") << info + "b=0\n"
                                   << "info"
                                   << "b"
                                   << "bool"
                                   << "false";
        // The word "true" is not a number, so it falls back just as a missing key does.
        QTest::addRow("bool word") << info + "b=true\n"
                                   << "info"
                                   << "b"
                                   << "bool"
                                   << "<default>";
        QTest::addRow("bool missing") << info << "info"
                                      << "b"
                                      << "bool"
                                      << "<default>";
    }

    void reading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, as);
        QFETCH(QString, expected);
        // Rows with a null QByteArray write no file. The info-only rows are not null, so those
        // files exist with an empty section.
        if (!file.isNull())
            writeAll(m_path, file);
        const IniFile ini(m_path);
        QCOMPARE(ini.existed(), !file.isNull());
        if (as == "string") {
            QCOMPARE(ini.readString(section, key, "<default>"), expected);
        } else if (as == "int") {
            // 1234567 acts as the fallback sentinel; a stored value equal to it would show up as
            // "<default>".
            const int fallback = 1234567;
            const int got = ini.readInt(section, key, fallback);
            QCOMPARE(got == fallback ? QStringLiteral("<default>") : QString::number(got), expected);
        } else {
            // Both fallbacks: a value that falls back follows the fallback.
            const bool withTrue = ini.readBool(section, key, true);
            const bool withFalse = ini.readBool(section, key, false);
            const QString got = withTrue != withFalse ? QStringLiteral("<default>") : (withTrue ? "true" : "false");
            QCOMPARE(got, expected);
        }
    }

    // Writes are matched to existing entries without regard to case, while the file's own spelling
    // ("Info", "ShowText") and its blanks around '=' are kept. A new key goes after the section's
    // last line before the blank line, and a new section is appended after a blank separator.
    // Every line uses the file's CRLF, and a true boolean is written as 1.
    void writeBackKeepsEverythingElse()
    {
        writeAll(m_path, "; written by hand\r\n"
                         "[Info]\r\n"
                         "ShowText = 1\r\n"
                         "foreign=keep me\r\n"
                         "not a key line\r\n"
                         "\r\n"
                         "[other]\r\n"
                         "x=1\r\n");
        IniFile ini(m_path);
        ini.writeInt("info", "showtext", 0);           // existing key, other case
        ini.writeString("INFO", "record", "D:\\录音"); // new key in an existing section
        ini.writeBool("new", "flag", true);            // new section
        ini.writeString("other", "X", "2");
        QVERIFY2(ini.save(), qPrintable(ini.errorString()));
        QCOMPARE(readAll(m_path), QByteArray("; written by hand\r\n"
                                             "[Info]\r\n"
                                             "ShowText = 0\r\n"
                                             "foreign=keep me\r\n"
                                             "not a key line\r\n"
                                             "record=D:\\录音\r\n"
                                             "\r\n"
                                             "[other]\r\n"
                                             "x=2\r\n"
                                             "\r\n"
                                             "[new]\r\n"
                                             "flag=1\r\n"));
        // Keys come back in file order with the file's spelling, and the line with no '=' is not
        // counted as a key.
        QCOMPARE(IniFile(m_path).keys("info"), QStringList({"ShowText", "foreign", "record"}));
        QCOMPARE(IniFile(m_path).sections(), QStringList({"Info", "other", "new"}));
    }

    void newFileIsUtf8WithLf()
    {
        // The parent folders do not exist yet; save has to create them.
        IniFile ini(m_dir.filePath("sub/folder/new.ini"));
        QVERIFY(!ini.existed());
        ini.writeString("ll", "lastnumber", "中央人民广播电台");
        ini.writeInt("ll", "loud1", 35);
        QVERIFY(ini.save());
        // A new file is UTF-8 with no byte-order mark and LF line ends, with keys in the order
        // they were written.
        QCOMPARE(readAll(ini.path()), QString("[ll]\nlastnumber=中央人民广播电台\nloud1=35\n").toUtf8());
    }

    void gb18030FileIsRewrittenAsUtf8()
    {
        // Only key 1 changes, yet the whole file, key 0 included, is re-encoded as UTF-8 on save,
        // and CRLF is kept.
        writeAll(m_path, gb18030("[music]\r\n0=中国之声\r\n1=经典音乐广播\r\n"));
        IniFile ini(m_path);
        ini.writeString("music", "1", "音乐之声");
        QVERIFY(ini.save());
        QCOMPARE(readAll(m_path), QString("[music]\r\n0=中国之声\r\n1=音乐之声\r\n").toUtf8());
        // Reading the untouched key after the rewrite shows it survived the change of encoding.
        QCOMPARE(IniFile(m_path).readString("music", "0"), QStringLiteral("中国之声"));
    }

    // Saving a new key keeps every other key's value, whatever the file held.
    void savingKeepsOddFilesReadable_data()
    {
        // The odd bytes are given in base64 so they can sit in the source unchanged.
        QTest::addColumn<QByteArray>("content");
        // A byte-order mark inside a value, lines without "=", no final line end.
        QTest::newRow("mid-file BOM") << QByteArray::fromBase64(
            "W2luZm9dCm9wZW49MAp0b29sYmFyMz0wCnRpbQphdXRvPTEKc2g9MApiYWNrPe+7v1thXQprID0gJDFWCjAKZGVmY29s"
            "b3I9MApiYWlkdT0wCnFydD0vZGF0YS/kuoznu7TnoIEKZW1wdHlkaj1baW5mb10KMApv");
        // UTF-16 with an odd byte count, NUL characters in names and values.
        QTest::newRow("odd UTF-16") << QByteArray::fromBase64("//5bAABhQAphQAoAawA9AIWFhYWFhYWFhYWFMQDZAA==");
    }
    // Every readable value is recorded as "section/key=value" before a new key is written, then
    // read again from the saved file. Any value that changed, was lost or was decoded differently
    // makes the two lists differ.
    void savingKeepsOddFilesReadable()
    {
        QFETCH(QByteArray, content);
        writeAll(m_path, content);
        IniFile ini(m_path);
        QStringList before;
        for (const QString &section : ini.sections()) {
            for (const QString &key : ini.keys(section))
                before << section + "/" + key + "=" + ini.readString(section, key);
        }
        ini.writeString("Fuzz", "Written", "新值 1");
        QVERIFY(ini.save());
        const IniFile back(m_path);
        QCOMPARE(back.readString("Fuzz", "Written"), QStringLiteral("新值 1"));
        QStringList after;
        for (const QString &entry : before) {
            // The section is the text before the first '/', and the key runs from there to the
            // first following '='.
            const QString section = entry.section('/', 0, 0), key = entry.section('/', 1).section('=', 0, 0);
            after << section + "/" + key + "=" + back.readString(section, key);
        }
        QCOMPARE(after, before);
    }

    void valueCannotInjectLines()
    {
        IniFile ini(m_path);
        // The value carries CRLF plus a section header and a key, as if it could add lines of its
        // own.
        ini.writeString("info", "ipc", "北京\r\n[info]\r\nhotkey=16461");
        QVERIFY(ini.save());
        const IniFile back(m_path);
        // Each CR and each LF is stored as one space, so "\r\n" becomes two spaces and the value
        // stays on a single line.
        QCOMPARE(back.readString("info", "ipc"), QStringLiteral("北京  [info]  hotkey=16461"));
        // Since no line break was written, no hotkey key appears in the reread file.
        QVERIFY(!back.hasKey("info", "hotkey"));
    }

    void removeKeyAndSection()
    {
        writeAll(m_path, "[a]\nk=1\nj=2\n[b]\nk=3\n[c]\nk=4\n");
        IniFile ini(m_path);
        // Removal ignores case too, so "A"/"K" removes k from [a] and leaves j.
        ini.removeKey("A", "K");
        // Removing a section drops its header along with all its keys, and the sections around it
        // stay byte for byte.
        ini.removeSection("b");
        QVERIFY(ini.save());
        QCOMPARE(readAll(m_path), QByteArray("[a]\nj=2\n[c]\nk=4\n"));
    }

    void failedSaveKeepsOldFile()
    {
        // The folder cannot be created: a plain file stands where it should be.
        writeAll(m_dir.filePath("blocker"), "x");
        IniFile blocked(m_dir.filePath("blocker/option.dat"));
        blocked.writeInt("info", "a", 1);
        QVERIFY(!blocked.save());
        // A failed save has to explain itself with a non-empty errorString.
        QVERIFY(!blocked.errorString().isEmpty());

        writeAll(m_path, "[info]\na=1\n");
        // The file is made read-only for its owner so the next save is refused.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadUser);
        IniFile readOnly(m_path);
        readOnly.writeInt("info", "a", 2);
        // When the process can write the file anyway, for example with elevated rights, this part
        // cannot be tested and is skipped.
        if (QFileInfo(m_path).isWritable())
            QSKIP("running with rights that ignore the read-only mark");
        QVERIFY(!readOnly.save());
        // The refused save leaves the old file byte for byte.
        QCOMPARE(readAll(m_path), QByteArray("[info]\na=1\n"));
    }

private:
    // One temporary folder serves all tests and is deleted together with this object.
    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "TestIniFile.moc"
