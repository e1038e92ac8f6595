/*
 * Turns filter text into a flat vector of nodes and tests rows against it. Lexer scans the text
 * once into tokens that always end with an End token. FilterParser walks the tokens by recursive
 * descent, appending each node to the target expression's m_nodes and returning its index, so
 * children always come before their parent and the root is the last node added. While parsing it
 * also marks every compared field in m_fields. matches then evaluates from m_root, choosing each
 * comparison's folded or exact literal, and like matches '%' patterns by anchored searching.
 */
#include "catalogue/FilterExpression.h"

#include <string_view>

namespace kes {

// Keeps the message as a QString alongside runtime_error's std::string copy; position is the
// UTF-16 offset of the offending token or character.
FilterSyntaxError::FilterSyntaxError(const QString &message, qsizetype position)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_position(position)
{
}

namespace {

// One lexical unit; position is where it starts in the filter text and is what error messages
// report. field is read only for FieldName tokens.
struct Token {
    enum Kind {
        End,
        Open,
        Close,
        Equal,
        NotEqual,
        Like,
        And,
        Or,
        FieldName,
        Literal
    } kind = End;
    QString text; // literal value or the word as written
    Field field = Field::Name;
    qsizetype position = 0;
};

// ASCII ranges only, unlike QChar::isLetter, so word() can split where Latin letters meet other
// letters.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Unicode letters and numbers count, so Chinese field names and digits belong to words.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Splits the filter text into tokens. A word ends where ASCII letters meet
// other letters, so keywords may touch field names ("电台名称like").
class Lexer {
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    {
    }

    // Whitespace between tokens is skipped. The vector always ends with an End token positioned at
    // the text length, so an empty or all-blank text yields just End.
    std::vector<Token> tokens()
    {
        std::vector<Token> out;
        for (;;) {
            while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
                ++m_pos;
            if (m_pos >= m_text.size()) {
                out.push_back({Token::End, {}, Field::Name, m_pos});
                return out;
            }
            out.push_back(next());
        }
    }

private:
    // A '<' not followed by '>' falls out of the switch and is reported like any other character
    // that cannot start a token.
    Token next()
    {
        const qsizetype start = m_pos;
        const QChar c = m_text.at(m_pos);
        switch (c.unicode()) {
        case u'(': ++m_pos; return {Token::Open, {}, Field::Name, start};
        case u')': ++m_pos; return {Token::Close, {}, Field::Name, start};
        case u'=': ++m_pos; return {Token::Equal, {}, Field::Name, start};
        case u'\'': return literal();
        case u'<':
            if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'>') {
                m_pos += 2;
                return {Token::NotEqual, {}, Field::Name, start};
            }
            break;
        default:
            if (isWordChar(c))
                return word();
            break;
        }
        throw FilterSyntaxError(QStringLiteral("过滤条件在位置 %1 处有无法识别的字符“%2”").arg(start).arg(c), start);
    }

    // A doubled quote stands for one quote: for 'a''b' the first search stops after a, the next
    // character is a quote, so ' is appended and scanning resumes, giving a'b. The token's
    // position is the opening quote.
    Token literal()
    {
        const qsizetype start = m_pos++;
        QString value;
        for (;;) {
            // With no later quote the literal is unterminated, and the error points at its opening
            // quote.
            const qsizetype quote = m_text.indexOf(u'\'', m_pos);
            if (quote < 0)
                throw FilterSyntaxError(QStringLiteral("过滤条件在位置 %1 处的文字缺少结束引号").arg(start), start);
            value += QStringView(m_text).mid(m_pos, quote - m_pos);
            m_pos = quote + 1;
            if (m_pos < m_text.size() && m_text.at(m_pos) == u'\'') {
                value += u'\'';
                ++m_pos;
                continue;
            }
            return {Token::Literal, value, Field::Name, start};
        }
    }

    // Digits and '_' join either side; the first letter fixes the word's script. In 电台名称like, 电
    // sets other, so the ASCII 'l' stops the word at 电台名称 and like is read as the next word.
    Token word()
    {
        const qsizetype start = m_pos;
        bool ascii = false;
        bool other = false;
        while (m_pos < m_text.size() && isWordChar(m_text.at(m_pos))) {
            const QChar c = m_text.at(m_pos);
            if (!isAsciiDigit(c) && c != u'_') {
                const bool letterIsAscii = isAsciiLetter(c);
                if ((letterIsAscii && other) || (!letterIsAscii && ascii))
                    break;
                (letterIsAscii ? ascii : other) = true;
            }
            ++m_pos;
        }
        const QString text = m_text.mid(start, m_pos - start);
        // Keywords are checked before fieldByName, so and/or/like can never be field names; any
        // other word must be a known field or the whole parse fails.
        if (text.compare(u"and", Qt::CaseInsensitive) == 0)
            return {Token::And, text, Field::Name, start};
        if (text.compare(u"or", Qt::CaseInsensitive) == 0)
            return {Token::Or, text, Field::Name, start};
        if (text.compare(u"like", Qt::CaseInsensitive) == 0)
            return {Token::Like, text, Field::Name, start};
        const std::optional<Field> field = fieldByName(text);
        if (!field)
            throw FilterSyntaxError(QStringLiteral("过滤条件中的字段“%1”不存在").arg(text), start);
        return {Token::FieldName, text, *field, start};
    }

    // Only a reference: the Lexer must not outlive the text it was built from, which parse()
    // ensures by using it within one expression.
    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

// Recursive descent over the tokens, building the node list.
class FilterParser {
public:
    FilterParser(FilterExpression &target, std::vector<Token> tokens)
        : m_out(target)
        , m_tokens(std::move(tokens))
    {
    }

    // Only End leaves m_root at -1, which matches every row. Otherwise all input must be consumed,
    // so a stray ')' or a second comparison without a keyword is an error.
    void parse()
    {
        if (peek().kind == Token::End)
            return;
        m_out.m_root = expression(0);
        if (peek().kind != Token::End)
            fail(QStringLiteral("多余的内容"));
    }

private:
    // Bounds recursion: each '(' adds one level of expression, term and factor calls.
    static constexpr int kMaxDepth = 200;

    // Never runs past the vector: take is only called after peek showed a non-End token, so m_next
    // stops at the End token.
    const Token &peek() const { return m_tokens[m_next]; }
    const Token &take() { return m_tokens[m_next++]; }

    // Reports the position of the token not yet taken, i.e. the one that broke the rule.
    [[noreturn]] void fail(const QString &what) const
    {
        const Token &at = peek();
        throw FilterSyntaxError(QStringLiteral("过滤条件在位置 %1 处有误：%2").arg(at.position).arg(what), at.position);
    }

    int expression(int depth) { return chain(FilterExpression::Node::Or, Token::Or, depth, &FilterParser::term); }

    int term(int depth) { return chain(FilterExpression::Node::And, Token::And, depth, &FilterParser::factor); }

    // Parses operand { keyword operand }. A single operand is returned unwrapped, and chains are
    // flat: "a or b or c" becomes one Or node with three children, and "a and b or c" becomes
    // Or(And(a, b), c).
    int chain(FilterExpression::Node::Kind kind, Token::Kind keyword, int depth, int (FilterParser::*operand)(int))
    {
        std::vector<int> children{(this->*operand)(depth)};
        while (peek().kind == keyword) {
            take();
            children.push_back((this->*operand)(depth));
        }
        if (children.size() == 1)
            return children.front();
        FilterExpression::Node node;
        node.kind = kind;
        node.children = std::move(children);
        return add(std::move(node));
    }

    // Parentheses add no node; they return the inner expression's index. Only parentheses increase
    // depth.
    int factor(int depth)
    {
        if (peek().kind == Token::Open) {
            if (depth >= kMaxDepth)
                fail(QStringLiteral("括号嵌套过深"));
            take();
            const int inner = expression(depth + 1);
            if (peek().kind != Token::Close)
                fail(QStringLiteral("缺少右括号"));
            take();
            return inner;
        }
        return comparison();
    }

    int comparison()
    {
        if (peek().kind != Token::FieldName)
            fail(QStringLiteral("这里应为字段名"));
        FilterExpression::Node node;
        node.kind = FilterExpression::Node::Compare;
        node.field = take().field;
        switch (peek().kind) {
        case Token::Equal: node.op = FilterExpression::Op::Equal; break;
        case Token::NotEqual: node.op = FilterExpression::Op::NotEqual; break;
        case Token::Like: node.op = FilterExpression::Op::Like; break;
        default: fail(QStringLiteral("这里应为 =、<> 或 like"));
        }
        take();
        if (peek().kind != Token::Literal)
            fail(QStringLiteral("这里应为带单引号的文字"));
        setLiteral(node, take().text);
        // Every field read by a Compare node ends up in fields().
        m_out.m_fields.set(fieldIndex(node.field));
        return add(std::move(node));
    }

    // Both exact and folded forms are stored so matches can choose per call without folding again.
    // For like, 'a%B' gives exact parts {a, B} and folded {a, b}, and a '*' stays literal. For =
    // and <>, only a single trailing star makes a prefix: 'ab*' compares against the prefix ab.
    static void setLiteral(FilterExpression::Node &node, QString text)
    {
        if (node.op == FilterExpression::Op::Like) {
            for (const QString &part : text.split(u'%'))
                node.exact.parts.push_back(part);
            for (const QString &part : text.toCaseFolded().split(u'%'))
                node.folded.parts.push_back(part);
            return;
        }
        if (text.endsWith(u'*')) {
            node.prefix = true;
            text.chop(1);
        }
        node.folded.text = text.toCaseFolded();
        node.exact.text = std::move(text);
    }

    // Nodes are never removed, so the returned index stays valid for the life of the expression.
    int add(FilterExpression::Node node)
    {
        m_out.m_nodes.push_back(std::move(node));
        return static_cast<int>(m_out.m_nodes.size()) - 1;
    }

    FilterExpression &m_out;
    std::vector<Token> m_tokens;
    size_t m_next = 0;
};

FilterExpression FilterExpression::parse(const QString &text)
{
    FilterExpression expression;
    FilterParser(expression, Lexer(text).tokens()).parse();
    return expression;
}

// No root means an empty filter, which matches every row.
bool FilterExpression::matches(const FilterRow &row, bool caseInsensitive) const
{
    return m_root < 0 || evaluate(m_root, row, caseInsensitive);
}

// And and Or short-circuit from left to right. With caseInsensitive the folded literals are used,
// so the row must supply folded text too.
bool FilterExpression::evaluate(int index, const FilterRow &row, bool caseInsensitive) const
{
    const Node &node = m_nodes[index];
    switch (node.kind) {
    case Node::And:
        for (int child : node.children) {
            if (!evaluate(child, row, caseInsensitive))
                return false;
        }
        return true;
    case Node::Or:
        for (int child : node.children) {
            if (evaluate(child, row, caseInsensitive))
                return true;
        }
        return false;
    case Node::Compare: {
        const QStringView value = row.text(node.field);
        // Null compares as the empty text (Qt's null views match no prefix).
        return compare(node, value.isNull() ? QStringView(u"") : value, caseInsensitive ? node.folded : node.exact);
    }
    }
    return false;
}

// With a prefix, <> is the exact negation of =: it is true when the value does not start with the
// literal.
bool FilterExpression::compare(const Node &node, QStringView value, const Literal &literal)
{
    switch (node.op) {
    case Op::Like: return like(value, literal.parts);
    case Op::Equal: return node.prefix ? value.startsWith(literal.text) : value == literal.text;
    case Op::NotEqual: return node.prefix ? !value.startsWith(literal.text) : value != literal.text;
    }
    return false;
}

namespace {

// QStringView data is UTF-16, so reinterpreting it as char16_t lets std::u16string_view::find
// search it.
std::u16string_view view(QStringView text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())};
}

// Plain search: the texts are short, where Qt's general search spends more on
// its set-up than on the search itself.
qsizetype find(QStringView haystack, QStringView needle, qsizetype from)
{
    const size_t at = view(haystack).find(view(needle), size_t(from));
    return at == std::u16string_view::npos ? -1 : qsizetype(at);
}

} // namespace

// parts: the pattern split at '%'. The first part anchors the start, the last
// the end; the middle parts are found left to right in between (leftmost
// matches leave the most room, so this finds a match whenever one exists).
bool FilterExpression::like(QStringView value, const std::vector<QString> &parts)
{
    // No '%' in the pattern means plain equality.
    if (parts.size() == 1)
        return value == parts.front();
    const QString &head = parts.front();
    const QString &tail = parts.back();
    // Keeps head and tail from overlapping: 'a%a' does not match a, even though a starts and ends
    // with a.
    if (value.size() < head.size() + tail.size())
        return false;
    if ((!head.isEmpty() && !value.startsWith(head)) || (!tail.isEmpty() && !value.endsWith(tail)))
        return false;
    const QStringView middle = value.mid(head.size(), value.size() - head.size() - tail.size());
    qsizetype from = 0;
    // Empty parts, from "%%" or from a leading or trailing '%', constrain nothing and are skipped.
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.isEmpty())
            continue;
        const qsizetype at = find(middle, part, from);
        if (at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}

} // namespace kes
