#pragma once

#include "collections/BackupPreview.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class QToolButton;

namespace kes {

class CollectionBackups;

// The preview window ("预览电台内容"): lists the station names of a backup
// file and imports it. Modal, staying on top, centred on the screen; created
// for each opening.
class BackupPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `droppedFile` is the file listed in the dropped-file and shared modes
    // (the dropped file, the shared list's local copy).
    BackupPreviewDialog(CollectionBackups &backups, BackupPreview::Mode mode, const QString &droppedFile = {},
                        QWidget *parent = nullptr);

    QTableWidget *list() const { return m_list; }
    QToolButton *favouritesButton() const { return m_favourites; }
    QToolButton *userDefinedButton() const { return m_userDefined; }
    QToolButton *importButton() const { return m_import; }
    QLabel *pathPanel() const { return m_path; }

private:
    void showFile(const QString &path);
    void refill();
    void importListed();

    CollectionBackups &m_backups;
    BackupPreview m_preview;
    QTableWidget *m_list = nullptr;
    QToolButton *m_favourites = nullptr;
    QToolButton *m_userDefined = nullptr;
    QToolButton *m_import = nullptr;
    QLabel *m_path = nullptr;
};

} // namespace kes
