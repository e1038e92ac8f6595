#pragma once

#include "online/StationQrCountdown.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <functional>

namespace kes {

class Settings;

// The QR window: the station's name as caption, its stream address as a QR
// code on white (client 248 × 245: a 10-pixel strip, the code area, a
// 19-pixel line). With "10秒后自动关闭窗口" it counts nine one-second ticks,
// then saves a picture of itself ("自动保存二维码"), opens the QR folder
// ("完成后开启目录") and the Baidu cloud drive ("完成后开启百度云网盘") and
// closes.
class StationQrWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 248;
    static constexpr int ClientHeight = 245;
    static constexpr int TopStrip = 10;
    static constexpr int BottomLine = 19;

    // `symbol` from StationQrCode::encode.
    StationQrWindow(Settings &settings, const QString &caption, const QImage &symbol, QWidget *parent = nullptr);

    // Opens the QR folder the way the settings window's "打开" does.
    void setOpenFolder(std::function<void()> openFolder) { m_openFolder = std::move(openFolder); }

    bool isCounting() const { return m_timer.isActive(); }
    // One tick of the auto-close timer.
    void tick();
    // Saves the window's picture into the QR folder; false (after telling
    // the user) when the file could not be written.
    bool savePicture();
    QString pictureFileName() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QImage picture();

    Settings &m_settings;
    QImage m_symbol;
    StationQrCountdown m_countdown;
    QTimer m_timer;
    std::function<void()> m_openFolder;
};

} // namespace kes
