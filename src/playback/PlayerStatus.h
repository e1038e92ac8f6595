#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kes {

// One report of a play request to the main window. The codes keep the
// numbering of the stations' old status message; a message carries copies of
// its texts, never pointers into the sender's memory.
struct PlayerStatus {
    enum Code {
        Connecting = 0,  // the play request started
        OpenFailed = 1,  // value: the engine's error code
        Buffering = 2,   // value: buffer fill in percent
        StationName = 3, // text: the "icy-name:" header value
        Bitrate = 4,     // text: "bitrate: " + the "icy-br:" header value
        Title = 7,       // text: the stream title's bytes
        Headers = 8,     // text: the response header block
    };

    int code = Connecting;
    qint64 value = 0;
    QByteArray text;

    // The status line's hint for this message (codes 0 to 3); none for the
    // codes that leave it alone.
    std::optional<QString> hint() const;
    // The title line's text for code 7.
    QString title() const;

    // The text of the box shown when no stream could be opened (code 1).
    static QString errorBoxText(qint64 errorCode);
    static QString idleHint() { return QStringLiteral("暂无播放电台"); }
    // The hint of the status panel's add-on icon: all stream kinds available or not.
    static QString pluginHint(bool loaded)
    {
        return loaded ? QStringLiteral("插件导入成功") : QStringLiteral("插件初始化错误！");
    }
};

} // namespace kes

Q_DECLARE_METATYPE(kes::PlayerStatus)
