#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kes {

// The value types of a Delphi binary component stream ("TPF0"), with their
// numbers in the stream.
enum class DelphiValueType : quint8 {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    Utf8String = 20,
    Double = 21,
};

struct DelphiCollectionItem;

// One property value as it stands in the stream. Scalars keep their payload
// bytes exactly as read (numbers little endian, strings without their length
// prefix), so writing a value back reproduces the stream byte for byte.
struct DelphiValue {
    DelphiValueType type = DelphiValueType::Null;
    QByteArray data;                         // scalar payload
    std::vector<DelphiValue> list;           // List elements
    std::vector<QByteArray> set;             // Set element names
    std::vector<DelphiCollectionItem> items; // Collection items

    // Builders using the types a Delphi writer picks for such values.
    static DelphiValue integer(qint64 value);      // smallest of Int8/16/32/64
    static DelphiValue text(const QString &value); // String, LString or Utf8String
    static DelphiValue ident(const QByteArray &name);
    static DelphiValue boolean(bool value);
    static DelphiValue binary(const QByteArray &bytes);
    static DelphiValue real(double value); // Double

    bool isInteger() const;
    bool isText() const; // String, LString, WString, Utf8String, Ident
    // The number of an Int*, Single, Double, Currency (scaled by 10000) or Date value;
    // Extended values are converted from their 80-bit form. nullopt for others.
    std::optional<qint64> toInteger() const;
    std::optional<double> toReal() const;
    // Text of the string kinds. Byte strings are UTF-8 when valid, else GB18030
    // (the code page the Windows program wrote them in).
    QString toText() const;
};

struct DelphiProperty {
    QByteArray name; // e.g. "Left", "Font.Name", "Items.NodeData"
    DelphiValue value;
};

struct DelphiCollectionItem {
    std::optional<DelphiValue> order; // the optional item index before the item
    std::vector<DelphiProperty> properties;
};

// One component of a stream: flags, class name, object name, published
// properties and owned child components, in stream order.
struct DelphiObject {
    enum Flag : quint8 {
        Inherited = 1,
        ChildPos = 2,
        Inline = 4
    };

    quint8 flags = 0;                    // written as a 0xF0|flags prefix when not 0
    bool prefixed = false;               // the stream had the prefix even with no flags set
    std::optional<DelphiValue> position; // the child position that ChildPos announces
    QByteArray className;
    QByteArray name;
    std::vector<DelphiProperty> properties;
    std::vector<DelphiObject> children;

    const DelphiValue *property(const QByteArray &propertyName) const;
    // Replaces the value of an existing property in place or appends it.
    void setProperty(const QByteArray &propertyName, DelphiValue value);
};

} // namespace kes
