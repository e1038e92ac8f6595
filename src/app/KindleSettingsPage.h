#pragma once

#include "settings/KindleSync.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;

namespace kes {

class Settings;

// The settings window's page "Kindle": the e-reader's system and folders,
// detection by volume label, saving, and the local sync onto the reader.
class KindleSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit KindleSettingsPage(Settings &settings, QWidget *parent = nullptr);

    // The mounted volumes (tests give their own).
    std::function<QList<KindleSync::Volume>()> volumes = &KindleSync::mountedVolumes;
    std::function<void(const QUrl &url)> openUrl;

    QFrame *helpPanel() const { return m_help; }

private:
    QWidget *buildSystemRow();
    QWidget *buildLocalRow();
    QWidget *buildButtons();
    QFrame *buildHelpPanel();
    void fillDrives();
    void showSystem();

    Settings &m_settings;
    QComboBox *m_drives = nullptr;
    QWidget *m_customFolder = nullptr;
    QFrame *m_help = nullptr;
};

} // namespace kes
