#include "app/PlainText.h"

#include <QTextDocument>

namespace kes {

QString PlainText::toolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Escaped and wrapped as rich text, so Qt shows the characters themselves.
    return Qt::convertFromPlainText(lines, Qt::WhiteSpacePre);
}

QString PlainText::menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace kes
