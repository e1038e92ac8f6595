#pragma once

#include <QWidget>

class QProgressBar;
class QSystemTrayIcon;

namespace kes {

class CodecInstaller;

// "下载完整解码库": a small window with a thin progress bar, kept on top and
// without title-bar buttons. The work starts when it first paints; every
// outcome ends the program.
class CodecFetchWindow : public QWidget {
    Q_OBJECT
public:
    explicit CodecFetchWindow(CodecInstaller &installer, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showProgress(qint64 total, qint64 received);
    void reportSuccess();
    void reportFailure(const QString &detail);

    CodecInstaller &m_installer;
    QProgressBar *m_bar = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    bool m_started = false;
};

} // namespace kes
