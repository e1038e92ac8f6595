// The main window's station QR code: the lower toolbar's button, the grid
// menu's item, and the QR window they show.

#include "app/AppSession.h"
#include "app/GridMenu.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "app/StationQrWindow.h"
#include "catalogue/StationTable.h"
#include "online/StationQrCode.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include <memory>

namespace kes {

namespace {

void refuse(const QString &text)
{
    // This shows an error prompt with only an OK button, titled with the program name.
    Prompter::current().show({text, QStringLiteral("Kestrune"), Prompter::Icon::Error, Prompter::Buttons::Ok, true});
}

} // namespace

void MainWindow::bindQrCode()
{
    m_qrButton = new QToolButton;
    m_qrButton->setObjectName(QStringLiteral("qrButton"));
    // The button shows a small QR symbol of its own.
    const QImage symbol = StationQrCode::encode(QStringLiteral("Kestrune")).image;
    // Doubling each side makes an n × n symbol image 2n × 2n on the button.
    m_qrButton->setIcon(QPixmap::fromImage(symbol.scaled(symbol.size() * 2)));
    m_qrButton->setToolTip(QStringLiteral("手机扫二维码收听当前电台"));
    m_qrButton->setAutoRaise(true);
    m_qrButton->setFocusPolicy(Qt::NoFocus);
    connect(m_qrButton, &QToolButton::clicked, this, &MainWindow::showStationQrCode);
    auto *row = static_cast<QHBoxLayout *>(m_toolbar->layout());
    // After the sleep-timer button.
    const int sleep = row->indexOf(m_sleepButton);
    // indexOf gives -1 when the sleep button is not in the row; the QR button then goes before the
    // row's last item.
    row->insertWidget(sleep >= 0 ? sleep + 1 : row->count() - 1, m_qrButton);

    // The grid menu's item follows the start-up category item.
    auto *item = new QAction(QStringLiteral("扫二维码进行收听..."), m_gridMenu);
    connect(item, &QAction::triggered, this, &MainWindow::showStationQrCode);
    const QList<QAction *> items = m_gridMenu->actions();
    // If the start-up item is missing, indexOf's -1 plus one picks the first action. If the
    // start-up item is last, value yields null and insertAction appends.
    m_gridMenu->insertAction(items.value(items.indexOf(m_gridMenu->startupCategoryItem()) + 1), item);
    connect(m_gridMenu, &QMenu::aboutToShow, this, [this, item] {
        // Whether the item is enabled is worked out anew each time the menu opens, from the
        // current station's kind and listen address.
        const StationTable &stations = m_session.stations();
        item->setEnabled(
            StationQrCode::offersCode(stations.text(Field::StationKind), stations.text(Field::ListenAddress)));
    });
}

StationQrWindow *MainWindow::createStationQrWindow()
{
    // Three checks refuse in order: no station, a kind or address that offers no code, and an
    // address the encoder cannot take. Each shows a prompt and returns null; the caller owns any
    // window returned.
    const StationTable &stations = m_session.stations();
    if (stations.isEmpty()) {
        refuse(QStringLiteral("请先选中电台|电视台！"));
        return nullptr;
    }
    if (!StationQrCode::offersCode(stations.text(Field::StationKind), stations.text(Field::ListenAddress))) {
        refuse(QStringLiteral("当前电视台不支持二维码播放！"));
        return nullptr;
    }
    const StationQrCode::Symbol symbol = StationQrCode::encode(stations.text(Field::Address));
    if (symbol.image.isNull()) {
        // The encoder's own error text goes to the log; the user sees only the general refusal.
        qWarning("Kestrune: no QR code for the station's address: %s", qPrintable(symbol.error));
        refuse(QStringLiteral("当前电台地址过长或为空，无法生成二维码！"));
        return nullptr;
    }
    auto *window = new StationQrWindow(m_session.settings(), stations.text(Field::Name), symbol.image, this);
    window->setOpenFolder([this] { m_settingsDialog->openQrFolder(); });
    return window;
}

void MainWindow::showStationQrCode()
{
    // The unique_ptr deletes the window once exec returns, and a null result shows nothing.
    std::unique_ptr<StationQrWindow> window(createStationQrWindow());
    if (!window)
        return;
    if (const QScreen *screen = this->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->exec();
}

} // namespace kes
