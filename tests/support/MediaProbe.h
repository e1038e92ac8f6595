#pragma once

#include <QString>

// What ffprobe reads in a media file: its container format ("mp3", ...; empty
// when it cannot read it) and its duration in seconds (0 when unknown).
struct MediaProbe {
    QString format;
    double seconds = 0;

    static MediaProbe of(const QString &path);
};
