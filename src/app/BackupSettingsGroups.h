#pragma once

#include "collections/BackupPreview.h"
#include "collections/CollectionBackups.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QGroupBox;

namespace kes {

class Settings;
enum class SettingKey;

// The backup boxes of the settings page "录音 | 备份": "收藏夹相关" and
// "自定义电台相关", each with the latest backup's label and path and the
// buttons backup, smart import, manual import, preview and delete. Every
// button calls CollectionBackups with the settings-window place; the steps
// that concern the window itself are asked of it through the signals.
class BackupSettingsGroups : public QWidget {
    Q_OBJECT
public:
    BackupSettingsGroups(CollectionBackups &backups, Settings &settings, QWidget *parent = nullptr);

Q_SIGNALS:
    // An import finished: the settings window closes.
    void closeRequested();
    // A user-defined manual import finished: the first page is shown first.
    void firstPageRequested();
    // A preview button found a backup of its kind to list.
    void previewRequested(kes::BackupPreview::Mode mode);

private:
    using Kind = CollectionBackups::Kind;

    QGroupBox *buildBox(Kind kind);
    void refreshRecord(Kind kind);
    void importDone(bool imported);

    CollectionBackups &m_backups;
    Settings &m_settings;
    QLabel *m_labels[2] = {};
    QLineEdit *m_paths[2] = {};
};

} // namespace kes
