/*
 * Tests DelphiStream's reading and writing of the binary component stream that starts with "TPF0".
 * It covers every value type, nested children and collections, byte-exact rewriting of the
 * fixtures, the refusal of truncated, corrupted and malformed input, null values, the nesting
 * limit, and the builders' choice of encoding. Fixtures come from the tree fixture directory.
 * prop() stops the run when a property is absent, so a missing name fails loudly instead of
 * dereferencing null.
 */
#include "catalogue/DelphiStream.h"

#include "support/TestPeers.h"

#include <QFile>
#include <QTest>

using namespace kes;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(TestPeers::fixture("tree/" + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// property() gives null for an absent name, and this helper turns that case into qFatal.
const DelphiValue &prop(const DelphiObject &object, const char *name)
{
    const DelphiValue *value = object.property(name);
    if (!value)
        qFatal("property %s missing", name);
    return *value;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestDelphiStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsNestedObjectsAndEveryValueType()
    {
        QString error;
        // read gives an empty optional on failure and fills error.
        const std::optional<DelphiObject> form = DelphiStream::read(fixture("components.bin"), &error);
        QVERIFY2(form, qPrintable(error));
        QCOMPARE(form->className, QByteArray("TForm1"));
        QCOMPARE(form->name, QByteArray("Form1"));
        // 23 top-level properties. Dotted names such as Font.Style are single property names.
        QCOMPARE(form->properties.size(), size_t(23));

        QCOMPARE(prop(*form, "Left").toInteger(), qint64(-5));
        // -300 fits in 16 bits and keeps that value type when read.
        QCOMPARE(prop(*form, "Top").type, DelphiValueType::Int16);
        QCOMPARE(prop(*form, "Top").toInteger(), qint64(-300));
        QCOMPARE(prop(*form, "ClientWidth").toInteger(), qint64(100000));
        // 2^40 needs more than 32 bits.
        QCOMPARE(prop(*form, "Tag").toInteger(), qint64(1) << 40);
        QCOMPARE(prop(*form, "Caption").toText(), QString("Kestrune"));
        QCOMPARE(prop(*form, "Hint").toText(), QString("中文")); // GB18030 bytes
        QCOMPARE(prop(*form, "HelpKeyword").toText(), QString("帮助"));
        QCOMPARE(prop(*form, "HelpFile").toText(), QString("说明.chm"));
        QCOMPARE(prop(*form, "Color").type, DelphiValueType::Ident);
        QCOMPARE(prop(*form, "Color").toText(), QString("clBtnFace"));
        QCOMPARE(prop(*form, "Visible").type, DelphiValueType::True);
        QCOMPARE(prop(*form, "Enabled").type, DelphiValueType::False);
        QCOMPARE(prop(*form, "PopupMenu").type, DelphiValueType::Nil);
        // A set reads as its identifier names in stream order, and an empty set gives an empty
        // vector.
        QCOMPARE(prop(*form, "BorderIcons").set, (std::vector<QByteArray>{"biSystemMenu", "biMinimize"}));
        QVERIFY(prop(*form, "Font.Style").set.empty());
        QCOMPARE(prop(*form, "Scale").toReal(), 0.5);
        QCOMPARE(prop(*form, "Ratio").toReal(), -2.25);
        QCOMPARE(prop(*form, "Created").toReal(), 45000.5);
        QCOMPARE(prop(*form, "Price").toReal(), 12.3456);
        QCOMPARE(prop(*form, "Gain").toReal(), 1.5);
        // The binary payload is 512 bytes long.
        QCOMPARE(prop(*form, "Picture.Data").data.size(), 512);
        QCOMPARE(prop(*form, "OnCreate").toText(), QString("FormCreate"));

        // Lists nest: the third element is itself a list whose first item is 3.
        const DelphiValue &lines = prop(*form, "Lines.Strings");
        QCOMPARE(lines.list.size(), size_t(3));
        QCOMPARE(lines.list[1].toText(), QString("二"));
        QCOMPARE(lines.list[2].list.at(0).toInteger(), qint64(3));
        QVERIFY(prop(*form, "Empty").list.empty());

        QCOMPARE(form->children.size(), size_t(2));
        const DelphiObject &panel = form->children[0];
        QCOMPARE(panel.className, QByteArray("TPanel"));
        QCOMPARE(panel.children.size(), size_t(2));
        QCOMPARE(panel.children[0].name, QByteArray("TreeView1"));
        QCOMPARE(prop(panel.children[0], "Items.NodeData").type, DelphiValueType::Binary);

        const DelphiObject &frame = panel.children[1];
        // The frame carries both the Inline and the ChildPos flag, and its child position 2 is
        // kept as a separate value.
        QCOMPARE(frame.flags, quint8(DelphiObject::Inline | DelphiObject::ChildPos));
        QCOMPARE(frame.position->toInteger(), qint64(2));
        QCOMPARE(frame.children.at(0).flags, quint8(DelphiObject::Inherited));
        QCOMPARE(prop(frame.children.at(0), "Caption").toText(), QString("标签"));

        // A collection of 3 items: item 0 has no order, items 1 and 2 carry orders 1 and 7, and
        // item 2 has no properties.
        const DelphiValue &panels = prop(form->children[1], "Panels");
        QCOMPARE(panels.items.size(), size_t(3));
        QVERIFY(!panels.items[0].order);
        QCOMPARE(panels.items[0].properties.at(1).value.toText(), QString("状态"));
        QCOMPARE(panels.items[1].order->toInteger(), qint64(1));
        QCOMPARE(panels.items[2].order->toInteger(), qint64(7));
        QVERIFY(panels.items[2].properties.empty());
    }

    void writeReproducesEveryStreamByteForByte_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("components") << "components.bin";
        QTest::newRow("windows tree") << "rd-windows.dat";
        QTest::newRow("64-bit tree") << "rd-win64.dat";
    }
    void writeReproducesEveryStreamByteForByte()
    {
        QFETCH(QString, name);
        const QByteArray stream = fixture(name);
        QString error;
        const std::optional<DelphiObject> object = DelphiStream::read(stream, &error);
        QVERIFY2(object, qPrintable(error));
        // Writing what was read must reproduce each fixture byte for byte, so the reader keeps
        // every detail the writer needs, such as the integer widths seen in the stream.
        QCOMPARE(DelphiStream::write(*object, &error), stream);
    }

    void flagPrefixWithoutFlagsIsWrittenBack()
    {
        // A 0xF0 prefix byte with no flag set is legal: it is read and kept.
        const QByteArray stream = "TPF0" + hex("F0015401410000");
        QString error;
        const std::optional<DelphiObject> object = DelphiStream::read(stream, &error);
        QVERIFY2(object, qPrintable(error));
        // The flag prefix yields flags 0, yet the prefix byte is written back, so the object
        // remembers that it was there.
        QCOMPARE(object->flags, quint8(0));
        QCOMPARE(object->className, QByteArray("T"));
        QCOMPARE(DelphiStream::write(*object, &error), stream);
    }

    void everyTruncationIsAnErrorNeverACrash()
    {
        const QByteArray stream = fixture("components.bin");
        for (qsizetype length = 0; length < stream.size(); ++length) {
            QString error;
            // A detached copy, so reading past its end would be caught by the tools.
            const QByteArray prefix(stream.constData(), length);
            // Every prefix shorter than the full stream must fail with a non-empty error.
            QVERIFY2(!DelphiStream::read(prefix, &error), qPrintable(QString::number(length)));
            QVERIFY(!error.isEmpty());
        }
    }

    void corruptedBytesNeverCrash()
    {
        const QByteArray stream = fixture("components.bin");
        int refused = 0;
        // From offset 4, just past the signature, each byte is replaced with five different values
        // in turn. Successful reads are allowed, but at least one replacement must be refused.
        for (qsizetype at = 4; at < stream.size(); ++at) {
            for (char replacement : {char(0x00), char(0x07), char(0x7F), char(0xF6), char(0xFF)}) {
                QByteArray corrupted = stream;
                corrupted[at] = replacement;
                QString error;
                if (!DelphiStream::read(corrupted, &error)) {
                    QVERIFY(!error.isEmpty());
                    ++refused;
                }
            }
        }
        QVERIFY(refused > 0);
    }

    void malformedStreamsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("message");
        // "TPF0", class "T", name "A", then the property list.
        const QByteArray head = "TPF0" + hex("0154") + hex("0141");
        QTest::newRow("no signature") << QByteArray("TPF1") + hex("015401410000") << "TPF0";
        QTest::newRow("empty") << QByteArray() << "TPF0";
        QTest::newRow("empty class name") << QByteArray("TPF0") + hex("0001410000") << "class name";
        // The reader names the unknown value-type byte, 22, in its error.
        QTest::newRow("unknown value type") << head + hex("01781600") << "invalid value type 22";
        // A length field whose bytes read as negative must be refused, not treated as huge.
        QTest::newRow("negative binary length") << head + hex("01780aFFFFFFFF0000") << "ends inside";
        QTest::newRow("binary longer than stream") << head + hex("01780a001000000102") << "ends inside";
        QTest::newRow("wide string longer than stream") << head + hex("01781200000040410000") << "ends inside";
        QTest::newRow("collection item without list") << head + hex("01780e0200000000") << "list marker";
        QTest::newRow("child position not an integer")
            << QByteArray("TPF0") + hex("F208") + hex("015401410000") << "child position";
        // The children list is never closed, so the stream ends inside the object.
        QTest::newRow("missing end of children") << head + hex("00") << "ends inside";
        // MaxNesting + 5 nested list openers, each closed, exceed the limit and are refused with a
        // nesting error. MaxNesting - 1 levels are accepted in a later test.
        QByteArray deep = head + hex("0178");
        deep += QByteArray(DelphiStream::MaxNesting + 5, char(DelphiValueType::List));
        deep += QByteArray(DelphiStream::MaxNesting + 5, char(0)) + hex("0000");
        QTest::newRow("nesting too deep") << deep << "nesting";
    }
    void malformedStreamsAreRefused()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!DelphiStream::read(stream, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void nullValuesAreReadAndWrittenBack()
    {
        // Properties x (null) and y (Int8 5), then a collection c whose item has
        // a null property n: a null is a value without payload.
        const QByteArray stream
            = "TPF0" + hex("01540141") + hex("017800") + hex("01790205") + hex("01630e01016e000000") + hex("0000");
        QString error;
        const std::optional<DelphiObject> object = DelphiStream::read(stream, &error);
        QVERIFY2(object, qPrintable(error));
        QCOMPARE(prop(*object, "x").type, DelphiValueType::Null);
        QVERIFY(prop(*object, "x").data.isEmpty());
        QCOMPARE(prop(*object, "y").toInteger(), qint64(5));
        const DelphiValue &items = prop(*object, "c");
        QCOMPARE(items.items.size(), size_t(1));
        QCOMPARE(items.items[0].properties.at(0).value.type, DelphiValueType::Null);
        // Nulls written back give the identical stream.
        QCOMPARE(DelphiStream::write(*object, &error), stream);

        // Inside a list or as an item index, its 0 byte would read back as the
        // list's or the collection's end: the writer refuses it there.
        DelphiObject listed = *object;
        DelphiValue list;
        list.type = DelphiValueType::List;
        list.list.push_back(DelphiValue());
        listed.setProperty("l", list);
        // write returns an empty array and names the null in its error.
        QVERIFY(DelphiStream::write(listed, &error).isEmpty());
        QVERIFY2(error.contains("null"), qPrintable(error));
        DelphiObject ordered = *object;
        // properties[2] is the collection c. A default DelphiValue used as an item order is
        // refused by write, just like the default value placed in the list above.
        ordered.properties[2].value.items[0].order = DelphiValue();
        QVERIFY(DelphiStream::write(ordered, &error).isEmpty());
    }

    void nestingWithinTheLimitIsRead()
    {
        QByteArray stream = "TPF0" + hex("015401410178");
        // One level below MaxNesting, so read must succeed.
        const int depth = DelphiStream::MaxNesting - 1;
        stream += QByteArray(depth, char(DelphiValueType::List)) + QByteArray(depth, char(0)) + hex("0000");
        QVERIFY(DelphiStream::read(stream));
    }

    void buildersPickTheSmallestEncoding_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("type");
        // The builder picks the smallest signed width: 0 and -128 give Int8, 128 gives Int16,
        // -32769 and 2^31-1 give Int32, and 2^31 gives Int64.
        QTest::newRow("0") << qint64(0) << int(DelphiValueType::Int8);
        QTest::newRow("-128") << qint64(-128) << int(DelphiValueType::Int8);
        QTest::newRow("128") << qint64(128) << int(DelphiValueType::Int16);
        QTest::newRow("-32769") << qint64(-32769) << int(DelphiValueType::Int32);
        QTest::newRow("2^31-1") << qint64(2147483647) << int(DelphiValueType::Int32);
        QTest::newRow("2^31") << qint64(2147483648LL) << int(DelphiValueType::Int64);
    }
    void buildersPickTheSmallestEncoding()
    {
        QFETCH(qint64, value);
        QFETCH(int, type);
        const DelphiValue v = DelphiValue::integer(value);
        QCOMPARE(int(v.type), type);
        QCOMPARE(v.toInteger(), value);
    }

    void textBuildersAndWriterLimits()
    {
        // Short ASCII gives String, 300 characters (over 255) give LString, and non-ASCII text
        // gives Utf8String, which reads back unchanged.
        QCOMPARE(DelphiValue::text("Tahoma").type, DelphiValueType::String);
        QCOMPARE(DelphiValue::text(QString(300, 'x')).type, DelphiValueType::LString);
        const DelphiValue chinese = DelphiValue::text("微软雅黑");
        QCOMPARE(chinese.type, DelphiValueType::Utf8String);
        QCOMPARE(chinese.toText(), QString("微软雅黑"));

        DelphiObject object;
        object.className = "TTreeView";
        object.setProperty("Width", DelphiValue::integer(5));
        // Setting an existing name replaces its value in place, so the property count stays at 1.
        object.setProperty("Width", DelphiValue::integer(500)); // replaced in place
        QCOMPARE(object.properties.size(), size_t(1));
        // Expected: the signature, the length-prefixed class name TTreeView, an empty object name,
        // Width with a type byte and 500 as two little-endian bytes, then the two end markers.
        QCOMPARE(DelphiStream::write(object),
                 QByteArray("TPF0") + hex("0954547265655669657700") + "\x05Width" + hex("03f401") + hex("0000"));

        QString error;
        // A 256-character property name exceeds the 255 limit, so write fails and mentions 255.
        object.setProperty(QByteArray(256, 'P'), DelphiValue::integer(1));
        QVERIFY(DelphiStream::write(object, &error).isEmpty());
        QVERIFY(error.contains("255"));
        // Removes the over-long property, which setProperty appended at the end.
        object.properties.pop_back();
        // An Int32 value with only 2 data bytes is refused by write.
        DelphiValue broken;
        broken.type = DelphiValueType::Int32;
        broken.data = "ab";
        object.setProperty("Height", broken);
        QVERIFY(DelphiStream::write(object, &error).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDelphiStream)
#include "TestDelphiStream.moc"
