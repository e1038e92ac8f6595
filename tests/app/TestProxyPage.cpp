// The proxy page: the switch enabling the address and the import, the
// suggestions imported from the site's /proxy.txt (the local HTTP server),
// the offline message, and OK / Apply writing the settings.
#include "app/ProxySettingsPage.h"
#include "platform/NetworkState.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/StreamProxy.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kes;

class TestProxyPage : public QObject {
    Q_OBJECT

    WindowFixture m_app;

    // Returns false when the file cannot be opened or fewer bytes than given were written; it
    // serves both services.ini and the server's proxy.txt.
    static bool writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

private Q_SLOTS:
    void init()
    {
        m_app.prepare();
        QVERIFY(writeFile(m_app.dataPath("services.ini"),
                          QStringLiteral("[site]\nroot=%1\n").arg(TestPeers::httpBase()).toUtf8()));
    }
    void cleanup()
    {
        m_app.reset();
        // Forcing the network state back to No after every test keeps an Online or Offline forced
        // by one test out of the next.
        NetworkState::force(NetworkState::Forced::No);
    }

    // ProxyEnabled is left unset, so the switch starts off. The stored address is still shown, but
    // the address box and the import button stay disabled until the switch is turned on. Apply
    // stores the typed address with its surrounding spaces trimmed.
    void switchAddressAndApply()
    {
        Settings settings;
        settings.setValue(SettingKey::ProxyAddress, QStringLiteral("10.1.1.1:3128"));
        ProxySettingsPage page(settings);
        QVERIFY(!page.proxySwitch()->isChecked());
        QCOMPARE(page.addressBox()->currentText(), QString("10.1.1.1:3128"));
        QVERIFY(!page.addressBox()->isEnabled());
        QVERIFY(!page.importButton()->isEnabled());
        page.proxySwitch()->setChecked(true);
        QVERIFY(page.addressBox()->isEnabled());
        QVERIFY(page.importButton()->isEnabled());
        page.addressBox()->setEditText(QStringLiteral(" 127.0.0.1:8118 "));
        page.apply();
        QCOMPARE(settings.boolValue(SettingKey::ProxyEnabled), true);
        QCOMPARE(settings.stringValue(SettingKey::ProxyAddress), QString("127.0.0.1:8118"));
        // For these settings the stream proxy is expected to give no value.
        QCOMPARE(StreamProxy::forStreams(settings), std::optional<QString>());
    }

    void importsTheSitesList()
    {
        NetworkState::force(NetworkState::Forced::Online);
        // CRLF line ends and an empty line between the two entries; the import keeps only the two
        // addresses, in file order.
        QVERIFY(writeFile(TestPeers::value("HTTP_ROOT") + "/proxy.txt", "1.2.3.4:80\r\n\r\n5.6.7.8:8080\r\n"));
        Settings settings;
        settings.setValue(SettingKey::ProxyEnabled, true);
        ProxySettingsPage page(settings);
        QCOMPARE(page.addressBox()->count(), 0);
        // Every import, whether it succeeds or fails, is expected to emit finished once, so the
        // later failed import waits for a count of 2.
        QSignalSpy done(&page.suggestions(), &ProxySuggestions::finished);
        page.importButton()->click();
        QVERIFY(!page.importButton()->isEnabled()); // one import at a time
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 15000);
        QCOMPARE(page.addressBox()->count(), 2);
        QCOMPARE(page.addressBox()->itemText(1), QString("5.6.7.8:8080"));
        QVERIFY(page.importButton()->isEnabled());
        QCOMPARE(m_app.prompter->texts(), QStringList{"数据导入成功，请从左边的下拉组合框中进行选择。"});
        QCOMPARE(ProxySuggestions::load(), (QStringList{"1.2.3.4:80", "5.6.7.8:8080"}));

        // A later page offers the kept list.
        ProxySettingsPage again(settings);
        QCOMPARE(again.addressBox()->count(), 2);

        // A list the site does not have is a failure, not a success; the kept list stays.
        QFile::remove(TestPeers::value("HTTP_ROOT") + "/proxy.txt");
        page.importButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 15000);
        QVERIFY(m_app.prompter->texts().last().startsWith("代理服务器地址导入失败："));
        QCOMPARE(m_app.prompter->messages.last().icon, Prompter::Icon::Error);
        // The failed import does not overwrite the list saved by the first import.
        QCOMPARE(ProxySuggestions::load().size(), 2);
    }

    // Offline, the refusal is shown at once with no request and no finished signal, and the button
    // is enabled again right away.
    void offlineImportSaysSo()
    {
        NetworkState::force(NetworkState::Forced::Offline);
        Settings settings;
        settings.setValue(SettingKey::ProxyEnabled, true);
        ProxySettingsPage page(settings);
        page.importButton()->click();
        QCOMPARE(m_app.prompter->texts(), QStringList{"请检查系统是否已联网！"});
        QCOMPARE(m_app.prompter->messages.last().icon, Prompter::Icon::Error);
        QVERIFY(page.importButton()->isEnabled());
    }
};

QTEST_MAIN(TestProxyPage)
#include "TestProxyPage.moc"
