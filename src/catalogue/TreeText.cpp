/*
 * Converts a category tree to and from its readable text form. format walks the tree and writes
 * one line per node through formatLine, escaping each text with escape. Parser decodes UTF-8,
 * splits the input into lines and passes each non-empty line to parseLine, which uses the indent
 * to pick the parent from a stack holding the last node seen at each depth. Errors are thrown as
 * TextError carrying the line number; TreeText::parse catches them, returns nullopt and fills
 * *error.
 */
#include "catalogue/TreeText.h"

#include <QStringDecoder>

#include <algorithm>

namespace kes {

namespace {

struct TextError {
    QString message;
};

QString formatLine(const TreeNode &node, int depth)
{
    // Two blanks per depth; a blank at the start of the text itself is escaped as \s, so the
    // parser's count of blanks is the indent alone.
    QString line = QString(2 * depth, QLatin1Char(' ')) + TreeText::escape(node.text);
    for (int index : {node.image, node.selectedImage, node.stateImage, node.overlay, node.expandedImage})
        line += QLatin1Char('\t') + QString::number(index);
    // Only a disabled node gets the seventh field, so an enabled node always has exactly six.
    if (!node.enabled)
        line += QStringLiteral("\t0");
    return line + QLatin1Char('\n');
}

class Parser {
public:
    CategoryTree parse(const QByteArray &bytes)
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(bytes);
        if (utf8.hasError())
            fail(0, QStringLiteral("text is not valid UTF-8"));
        // A leading byte order mark is dropped so it does not become part of the first node's
        // text.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        CategoryTree tree;
        // parents[d] is the node that takes children at depth d.
        QList<TreeNode *> parents{&tree.top()};
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // Empty lines are skipped but still counted, so line numbers in error messages match
            // the file.
            if (!line.isEmpty())
                parseLine(line, i + 1, parents);
        }
        return tree;
    }

private:
    [[noreturn]] static void fail(int lineNumber, const QString &what)
    {
        throw TextError{lineNumber > 0 ? QStringLiteral("line %1: %2").arg(lineNumber).arg(what) : what};
    }

    static void parseLine(const QString &line, int lineNumber, QList<TreeNode *> &parents)
    {
        int blanks = 0;
        while (blanks < line.size() && line[blanks] == QLatin1Char(' '))
            ++blanks;
        if (blanks % 2)
            fail(lineNumber, QStringLiteral("indent of %1 blanks is not a multiple of two").arg(blanks));
        const int depth = blanks / 2;
        // The stack allows at most one level deeper than the previous line: after a node at depth
        // 1 it holds three entries, so depths 0 to 2 are accepted.
        if (depth >= parents.size())
            fail(lineNumber, QStringLiteral("indented deeper than one level below the previous node"));
        if (depth >= CategoryTree::MaxDepth)
            fail(lineNumber, QStringLiteral("nodes nested deeper than %1 levels").arg(CategoryTree::MaxDepth));

        // The text is everything before the first tab; it can hold no literal tab because escape
        // writes it as \t.
        const QStringList fields = line.mid(blanks).split(QLatin1Char('\t'));
        if (fields.size() != 6 && fields.size() != 7)
            fail(lineNumber, QStringLiteral("expected the text and 5 indices separated by tabs"));
        const std::optional<QString> text = TreeText::unescape(fields[0]);
        if (!text)
            fail(lineNumber, QStringLiteral("invalid escape in the text"));
        // The length is counted after unescaping, in UTF-16 units, the same limit as the binary
        // form's one-byte length field.
        if (text->size() > TreeNode::MaxTextLength)
            fail(lineNumber, QStringLiteral("text longer than %1 characters").arg(TreeNode::MaxTextLength));

        auto node = std::make_unique<TreeNode>(*text);
        int *indices[] = {&node->image, &node->selectedImage, &node->stateImage, &node->overlay, &node->expandedImage};
        for (int f = 0; f < 5; ++f)
            *indices[f] = number(fields[f + 1], lineNumber);
        if (fields.size() == 7) {
            if (fields[6] != QLatin1String("0") && fields[6] != QLatin1String("1"))
                fail(lineNumber, QStringLiteral("the enabled field must be 0 or 1"));
            node->enabled = fields[6] == QLatin1String("1");
        }
        // Truncating to depth + 1 drops deeper entries left by earlier lines, and the new node
        // becomes the parent for depth + 1.
        parents.resize(depth + 1);
        parents.append(parents[depth]->appendChild(std::move(node)));
    }

    static int number(const QString &field, int lineNumber)
    {
        bool ok = false;
        const int value = field.toInt(&ok);
        // toInt alone would accept a leading plus sign and surrounding blanks; both are refused
        // here.
        if (!ok || field.startsWith(QLatin1Char('+')) || field.trimmed() != field)
            fail(lineNumber, QStringLiteral("\"%1\" is not an index").arg(field));
        return value;
    }
};

} // namespace

QString TreeText::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            out += QLatin1String("\\s");
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            out += c;
        else if (c.isSurrogate() && !(c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            out += QLatin1String("\\u") + QString::number(c.unicode(), 16).toUpper();
        else
            out += c;
    }
    return out;
}

std::optional<QString> TreeText::unescape(const QString &escaped)
{
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != QLatin1Char('\\')) {
            out += escaped[i];
            continue;
        }
        // A backslash as the last character has nothing to escape and makes the whole text
        // invalid.
        if (++i == escaped.size())
            return std::nullopt;
        switch (escaped[i].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 's': out += QLatin1Char(' '); break;
        case 'u': {
            // \uXXXX: a lone surrogate, which UTF-8 cannot carry.
            const QString digits = escaped.mid(i + 1, 4);
            const bool hex = digits.size() == 4 && std::all_of(digits.begin(), digits.end(), [](QChar d) {
                                 return (d >= QLatin1Char('0') && d <= QLatin1Char('9'))
                                        || (d.toUpper() >= QLatin1Char('A') && d.toUpper() <= QLatin1Char('F'));
                             });
            if (!hex)
                return std::nullopt;
            const ushort unit = digits.toUShort(nullptr, 16);
            out += QChar(unit);
            // Steps over the four digits; the loop's own increment then moves past the last one.
            i += 4;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

QByteArray TreeText::format(const CategoryTree &tree)
{
    QString text;
    tree.walk([&](TreeNode *node, int depth) {
        text += formatLine(*node, depth);
        return true;
    });
    // No byte order mark is written, and parse accepts input with or without one.
    return text.toUtf8();
}

std::optional<CategoryTree> TreeText::parse(const QByteArray &text, QString *error)
{
    try {
        return Parser().parse(text);
    } catch (const TextError &e) {
        if (error)
            *error = e.message;
        return std::nullopt;
    }
}

} // namespace kes
