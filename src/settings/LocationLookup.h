#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;

namespace kes {

// "自动获取位置": asks the geolocation service (services.ini, section
// "geolocation", key "address") for the caller's region. The request runs in
// the network stack's own thread; the answer arrives as a signal on the
// thread that started it.
class LocationLookup : public QObject {
    Q_OBJECT
public:
    explicit LocationLookup(QObject *parent = nullptr);
    ~LocationLookup() override;

    static QString serviceAddress();
    // The JSON member "regionName" as text; empty when the answer has none.
    static QString regionName(const QByteArray &json);

    // Starts a lookup; false (and nothing emitted) when one runs or the
    // address is not a web address.
    bool start(const QString &address);
    bool isRunning() const { return m_reply != nullptr; }

Q_SIGNALS:
    // The region found, or an empty text with the reason in `error`.
    void finished(const QString &region, const QString &error);

private:
    void onFinished();

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};

} // namespace kes
