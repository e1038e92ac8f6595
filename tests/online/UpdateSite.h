#pragma once

#include "support/TestPeers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

// A folder of its own on the local web site (its address is a services.ini
// site root) and the files the program update reads there and on the FTP
// server; everything made is removed again.
struct UpdateSite {
    const QString name = QStringLiteral("progupdate-") + QUuid::createUuid().toString(QUuid::Id128);
    QStringList made;

    ~UpdateSite()
    {
        for (const QString &path : made)
            QFileInfo(path).isDir() ? void(QDir(path).removeRecursively()) : void(QFile::remove(path));
    }

    QString root() const { return TestPeers::value(QStringLiteral("HTTP_ROOT")) + QLatin1Char('/') + name; }
    QString address() const { return QStringLiteral("https://127.0.0.1:") + TestPeers::value("HTTPS_PORT") + '/' + name; }
    // The remote program file's name in wwwroot/download/cn.
    QString programName() const { return name + QStringLiteral("-kestrune"); }

    static bool write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray sha256Hex(const QByteArray &content)
    {
        return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    }
    // update.xml with the four fields by position (the element names are free).
    static QByteArray description(const QByteArray &build, const QByteArray &name, const QByteArray &notes,
                                  const QByteArray &sha256Hex)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<update>\n  <a>" + build + "</a>\n  <b>" + name
               + "</b>\n  <c>" + notes + "</c>\n  <d>" + sha256Hex + "</d>\n</update>\n";
    }

    bool putDescription(const QByteArray &content)
    {
        made << root();
        return write(root() + QStringLiteral("/update.xml"), content);
    }
    bool putProgram(const QByteArray &content)
    {
        const QString path = TestPeers::value(QStringLiteral("FTP_ROOT")) + QStringLiteral("/wwwroot/download/cn/")
                             + programName();
        made << path;
        return write(path, content);
    }
    // services.ini naming the site folder, the FTP server and the program file.
    QByteArray servicesIni() const
    {
        return "[site]\nroot=" + address().toUtf8() + "\n[tls]\ncafile=" + TestPeers::value("TLS_CAFILE").toUtf8()
               + "\n[ftp]\nhost=127.0.0.1:" + TestPeers::value("FTPS_PORT").toUtf8()
               + "\nuser=" + TestPeers::value("FTP_USER").toUtf8() + "\npassword="
               + TestPeers::value("FTP_PASSWORD").toUtf8() + "\n[update]\nprogram=" + programName().toUtf8() + "\n";
    }
};
