#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace kes {

class MagazineSync;
class Settings;

// The main window's e-reader page (page "3"): a header with the e-book folder
// label, the format choice and the toolbar; the sync panel (status line and
// progress bar, hidden until a sync runs); and the two magazine pictures that
// start a magazine sync.
class EreaderPage : public QWidget {
    Q_OBJECT
public:
    EreaderPage(Settings &settings, MagazineSync &sync, QWidget *parent = nullptr);

    QWidget *header() const { return m_header; }
    QPushButton *folderLabel() const { return m_folderLabel; }
    QComboBox *formatChoice() const { return m_format; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *magazinesButton() const { return m_magazines; }
    QToolButton *listeningButton() const { return m_listening; }
    QWidget *syncPanel() const { return m_syncPanel; }
    QLabel *statusLine() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }
    // The picture of "Economist" or "NewYorker".
    QToolButton *picture(const QString &magazine) const;

    // The page's first view with a chosen format (".mobi" unless one is chosen).
    void showFirst();

private:
    QWidget *buildHeader(Settings &settings);
    QWidget *buildSyncPanel();
    QWidget *buildPictures(MagazineSync &sync);
    void bindSync(MagazineSync &sync);

    QWidget *m_header = nullptr;
    QPushButton *m_folderLabel = nullptr;
    QComboBox *m_format = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_magazines = nullptr;
    QToolButton *m_listening = nullptr;
    QWidget *m_syncPanel = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_pictures = nullptr;
    QToolButton *m_economist = nullptr;
    QToolButton *m_newYorker = nullptr;
};

} // namespace kes
