/*
 * Shows a station's QR symbol in a fixed-size, always-on-top modal dialog and can close it by
 * itself. When the auto-close setting is on, the timer calls tick() once per countdown step. When
 * the countdown ends, tick() optionally saves a screen picture of the window, opens the folder and
 * a cloud-drive page, then closes the dialog. savePicture() takes its file name from the QR folder
 * setting and the window title, and falls back to the window's own drawing when the screen cannot
 * be read.
 */
#include "app/StationQrWindow.h"

#include "net/Services.h"
#include "online/StationQrCode.h"
#include "platform/Prompter.h"
#include "settings/Settings.h"
#include "settings/SettingsSchema.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QUrl>

namespace kes {

StationQrWindow::StationQrWindow(Settings &settings, const QString &caption, const QImage &symbol, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_symbol(symbol)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setFixedSize(ClientWidth, ClientHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The countdown starts from its beginning for every new window; the timer only starts when
    // auto-close is on, so otherwise tick() runs only when called directly.
    m_countdown.restart();
    m_timer.setInterval(StationQrCountdown::TickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &StationQrWindow::tick);
    if (settings.boolValue(SettingKey::QrAutoClose))
        m_timer.start();
}

void StationQrWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // With the fixed 248 × 245 client, the area is 248 wide and 245 − 10 − 19 = 216 high.
    const QRect area(0, TopStrip, width(), height() - TopStrip - BottomLine);
    // Square modules: the symbol as large as the area allows, centred.
    const int side = std::min(area.width(), area.height());
    // Example: side = min(248, 216) = 216, so the target is x = (248 − 216) / 2 = 16, y = 10 + 0 =
    // 10, 216 × 216.
    const QRect target(area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2, side, side);
    painter.drawImage(target, m_symbol);
}

void StationQrWindow::closeEvent(QCloseEvent *event)
{
    // A window closed by hand stops counting, so no later tick saves or opens anything.
    m_timer.stop();
    QDialog::closeEvent(event);
}

void StationQrWindow::tick()
{
    if (!m_countdown.tick())
        return;
    // The timer stops before saving, so a failed save prompts the user once and the window stays
    // open with no further ticks.
    m_timer.stop();
    // Saving comes before hide(), because the picture is read from the screen where the window
    // must still show.
    if (m_settings.boolValue(SettingKey::QrAutoSave) && !savePicture())
        return; // the window stays open
    if (m_settings.boolValue(SettingKey::QrOpenFolder) && m_openFolder)
        m_openFolder();
    if (m_settings.boolValue(SettingKey::QrOpenCloudDrive)) {
        // The first cloud drive of the settings' list is Baidu's.
        const QUrl page(Services::load().value(QStringLiteral("clouddrive"), QStringLiteral("0")).trimmed());
        if (page.isValid() && !page.isEmpty())
            QDesktopServices::openUrl(page);
    }
    hide();
    done(QDialog::Accepted);
}

QString StationQrWindow::pictureFileName() const
{
    return StationQrCode::pictureFileName(m_settings.stringValue(SettingKey::QrFolder), windowTitle());
}

QImage StationQrWindow::picture()
{
    // Paints at once, so the screen already holds the current drawing when it is grabbed.
    repaint();
    // What the screen shows over the whole window, frame included; where the
    // screen cannot be read (Wayland, no display) the window's own drawing.
    const QRect frame = frameGeometry();
    if (QScreen *screen = this->screen()) {
        // grabWindow(0, …) takes coordinates relative to the screen, so the frame is moved by the
        // screen's top-left corner.
        const QRect onScreen = frame.translated(-screen->geometry().topLeft());
        const QPixmap shot = screen->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height());
        // A null shot, or one whose size differs from the frame's, is not used; the fallback
        // grab() holds only the client area, without the frame.
        if (!shot.isNull() && shot.size() == frame.size())
            return shot.toImage();
    }
    return grab().toImage();
}

bool StationQrWindow::savePicture()
{
    const QString folder = m_settings.stringValue(SettingKey::QrFolder);
    // The default folder is the program's own: it is made when missing.
    if (folder == SettingsSchema::designDefault(SettingKey::QrFolder).toString())
        QDir().mkpath(folder);
    const QString file = pictureFileName();
    // An empty folder also counts as a failure. The message shows the file path with the
    // platform's separators.
    if (folder.isEmpty() || !picture().save(file, "BMP")) {
        Prompter::current().error(QStringLiteral("二维码图片保存失败：") + QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

} // namespace kes
