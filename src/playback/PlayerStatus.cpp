/*
 * Turns a status message into the texts the window shows: the status-line hint chosen by code, the
 * decoded title, and the fixed failure box.
 */
#include "playback/PlayerStatus.h"

#include "playback/StreamText.h"

#include <QStringList>

namespace kes {

std::optional<QString> PlayerStatus::hint() const
{
    switch (code) {
    case Connecting: return QStringLiteral("正在连接...");
    case OpenFailed: return idleHint();
    // The value fills the percentage, so 42 reads "… 42%".
    case Buffering: return QStringLiteral("电台播放速率... %1%").arg(value);
    case StationName: return StreamText::decode(text);
    // Bitrate, Title, Headers and any other code give none, which leaves the status line
    // unchanged.
    default: return std::nullopt;
    }
}

QString PlayerStatus::title() const
{
    return StreamText::decode(text);
}

QString PlayerStatus::errorBoxText(qint64 errorCode)
{
    // The list of causes is fixed text, shown whatever the code is.
    return QStringList{
        QStringLiteral("播放失败"),
        QStringLiteral("(错误代码: %1)").arg(errorCode),
        QString(30, QLatin1Char('-')),
        QStringLiteral("错误代码2: 文件开启错误"),
        QStringLiteral("错误代码8: Bass 音频库初始化错误,部分机型可能需要重新插入耳机"),
        QStringLiteral("错误代码32: 请检查系统是否已联网"),
        QStringLiteral("错误代码40: 网络超时,稍后再试"),
        QStringLiteral("错误代码5: 当前电视台不支持收听模式或者需要翻墙收听"),
        QStringLiteral("错误代码41：文件格式错误或当前电视台不支持收听"),
    }
        .join(QStringLiteral("\r\n"));
}

} // namespace kes
