/*
 * Runs ffprobe on one file, waits up to ten seconds, and uses regular expressions to pull
 * format_name and duration out of its key=value output; a missing key gives an empty format or 0
 * seconds.
 */
#include "support/MediaProbe.h"

#include <QProcess>
#include <QRegularExpression>

MediaProbe MediaProbe::of(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=duration:format=format_name"), QStringLiteral("-of"),
                 QStringLiteral("default=nw=1"), path});
    probe.waitForFinished(10000);
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    return {QRegularExpression(QStringLiteral("format_name=(\\w+)")).match(out).captured(1),
            QRegularExpression(QStringLiteral("duration=([0-9.]+)")).match(out).captured(1).toDouble()};
}
