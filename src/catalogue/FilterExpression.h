#pragma once

#include "catalogue/Station.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <stdexcept>
#include <vector>

namespace kes {

// Raised for a filter text that does not parse.
class FilterSyntaxError : public std::runtime_error {
public:
    FilterSyntaxError(const QString &message, qsizetype position);
    QString message() const { return m_message; }
    qsizetype position() const { return m_position; } // in UTF-16 units of the filter text

private:
    QString m_message;
    qsizetype m_position;
};

// Supplies the text of a field for the row being tested: the text as stored,
// or its case-folded form (QString::toCaseFolded) when the filter ignores case.
// A null field is the empty text.
class FilterRow {
public:
    virtual ~FilterRow() = default;
    virtual QStringView text(Field field) const = 0;
};

// The filter language of station tables, parsed once into a tree and then
// tested against each row:
//
//   expression := term { "or" term }
//   term       := factor { "and" factor }
//   factor     := "(" expression ")" | comparison
//   comparison := FIELD ( "=" | "<>" | "like" ) 'literal'
//
// Field names are the Chinese station field names, written bare; keywords are
// matched without regard to case; a quote inside a literal is doubled. Blanks
// are needed only where two words would otherwise run together: a field name is
// a run of non-ASCII letters and digits, so "电台名称like'%x%'or 自定义2 like'y'"
// is read as written.
//
//   =     whole-text equality; a literal ending in '*' compares only the part
//         before the star, as a prefix;
//   <>    the negation of = (with a trailing star: "does not begin with");
//   like  pattern match where '%' stands for any run of characters.
//
// A null field compares as the empty text. An empty (or all-blank) filter text
// matches every row.
class FilterExpression {
public:
    FilterExpression() = default;                       // matches everything
    static FilterExpression parse(const QString &text); // throws FilterSyntaxError

    bool matchesAll() const { return m_root < 0; }
    // caseInsensitive: the row supplies folded texts and the folded literals
    // are compared.
    bool matches(const FilterRow &row, bool caseInsensitive) const;
    // The fields the expression reads (so a caller can prepare them).
    const std::bitset<kFieldCount> &fields() const { return m_fields; }

private:
    friend class FilterParser;

    enum class Op : quint8 {
        Equal,
        NotEqual,
        Like
    };
    struct Literal {
        QString text;               // "=": without the trailing star
        std::vector<QString> parts; // "like": the pattern split at '%'
    };
    struct Node {
        enum Kind : quint8 {
            And,
            Or,
            Compare
        } kind = Compare;
        std::vector<int> children; // And, Or
        Field field = Field::Name; // Compare
        Op op = Op::Equal;
        bool prefix = false; // "=" / "<>" with a trailing star
        Literal exact;
        Literal folded;
    };

    bool evaluate(int node, const FilterRow &row, bool caseInsensitive) const;
    static bool compare(const Node &node, QStringView value, const Literal &literal);
    static bool like(QStringView value, const std::vector<QString> &parts);

    std::vector<Node> m_nodes;
    int m_root = -1;
    std::bitset<kFieldCount> m_fields;
};

} // namespace kes
