#pragma once

#include <QObject>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;

namespace kes {

// The proxy addresses offered beside the proxy address box: the lines of
// proxy.txt in the user data folder, which "导入最新代理服务器地址" replaces
// with the product web site's /proxy.txt. The addresses are only offered;
// choosing one is the user's.
class ProxySuggestions : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Imported,
        Offline,
        Failed
    };

    explicit ProxySuggestions(QObject *parent = nullptr);
    ~ProxySuggestions() override;

    // The addresses of proxy.txt (empty and blank lines left out).
    static QStringList load();
    static QString filePath();

    // Downloads the site's list and keeps it as proxy.txt; finished() tells
    // how it went. Offline, nothing is downloaded. One import at a time: a
    // second call while one runs is ignored.
    void import();
    bool isImporting() const { return m_reply != nullptr; }

Q_SIGNALS:
    // `addresses`: the new list (Imported); `error`: why it failed (Failed).
    void finished(kes::ProxySuggestions::Outcome outcome, const QStringList &addresses, const QString &error);

private:
    void received();
    static QStringList parse(const QByteArray &data);

    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr; // the import running
};

} // namespace kes
