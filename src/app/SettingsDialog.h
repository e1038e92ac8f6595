#pragma once

#include "settings/SettingsForm.h"

#include <QDialog>
#include <QIcon>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace kes {

class LocationLookup;
class PlaybackCommands;
class Settings;
enum class SettingKey;

// The settings window ("设置"): a fixed-size white dialog, created once with
// the main window and kept until exit. A column of page items on the left, the
// pages on the right, "确定" / "取消" / "应用" and "免费查看每日报刊" below.
// Its controls are bound both ways to the live settings: a change acts at
// once, saving only writes the file. The button rules are SettingsForm's.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 625;
    static constexpr int Height = 596;
    // The pages this window builds itself, in the order of their items.
    enum Page {
        BasicPage,
        PlaybackPage,
        RecordingPage,
        InterfacePage,
        KindlePage
    };

    // `outputDevices` lists the audio engine's devices (at creation and for
    // "扫描新添加设备").
    SettingsDialog(Settings &settings, PlaybackCommands &commands, std::function<QStringList()> outputDevices,
                   QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // Adds a page with its item at the end of the left column; returns its index.
    int addPage(const QString &title, const QIcon &icon, QWidget *page);
    // Adds a page that no item leads to (shown through showPage()).
    int addUnlistedPage(QWidget *page);
    void showPage(int index);
    // The page at index (listed or not), for parts added by other owners.
    QWidget *page(int index) const;
    int currentPage() const;

    // Open: centred on the screen, on top, the given page (the first by
    // default), modal. prepareOpen() does all but the modal run.
    void openModal(int page = BasicPage);
    void prepareOpen(int page = BasicPage);
    // "打开" of the QR folder (also the QR window's "完成后开启目录").
    void openQrFolder();

    QListWidget *pageList() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *applyButton() const { return m_apply; }
    // "立即检查...": the program update check (the main window binds it).
    QPushButton *checkUpdateButton() const { return m_checkUpdate; }

    // The colour dialog (tests answer it); an invalid colour is a cancel.
    std::function<QColor(const QColor &current, QWidget *parent)> chooseColour;
    // Opens a folder or web page in the desktop's program for it.
    std::function<void(const QUrl &url)> openUrl;

Q_SIGNALS:
    // Pages that hold values of their own load them when the window opens
    // and put them into the settings before OK or Apply saves.
    void opening();
    void saving();

protected:
    void done(int result) override;

private:
    QWidget *buildBasicPage();
    QWidget *buildPlaybackPage();
    QWidget *buildRecordingPage();
    QWidget *buildInterfacePage();
    QWidget *buildButtons();
    QWidget *buildQrGroup();
    QWidget *buildProvinceRow();
    void buildDeviceList(QWidget *page);
    void fillDeviceList();
    QToolButton *colourBox(SettingKey key);
    void locateAutomatically();
    void locationFound(const QString &region, const QString &error);
    void openFolder(SettingKey key, const QString &emptyText);
    void chooseFolder(SettingKey key, const QString &title);
    void okClicked();
    void applyClicked();
    void cancelClicked();

    Settings &m_settings;
    PlaybackCommands &m_commands;
    std::function<QStringList()> m_outputDevices;
    SettingsForm m_form;
    QListWidget *m_list = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_checkUpdate = nullptr;
    QListWidget *m_devices = nullptr;
    QSlider *m_speed = nullptr;
    QComboBox *m_province = nullptr;
    QCheckBox *m_autostart = nullptr;
    QPushButton *m_locate = nullptr;
    QLabel *m_locating = nullptr;
    LocationLookup *m_lookup = nullptr;
};

} // namespace kes
