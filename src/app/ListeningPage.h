#pragma once

#include <QWidget>

class QProgressBar;
class QToolButton;

namespace kes {

class LazyWebView;

// The main window's listening page (page "1"): listening practice from the
// product web site, with its toolbar and an activity indicator that runs
// until the page has first loaded.
class ListeningPage : public QWidget {
    Q_OBJECT
public:
    explicit ListeningPage(QWidget *parent = nullptr);

    LazyWebView *browser() const { return m_browser; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *ereaderButton() const { return m_ereader; }
    QToolButton *magazinesButton() const { return m_magazines; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *transcriptButton() const { return m_transcript; }
    QToolButton *recordingButton() const { return m_recording; }
    QProgressBar *activity() const { return m_activity; }
    bool isActivityRunning() const;

private:
    void stopActivity();

    LazyWebView *m_browser = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_ereader = nullptr;
    QToolButton *m_magazines = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_transcript = nullptr;
    QToolButton *m_recording = nullptr;
    QProgressBar *m_activity = nullptr;
};

} // namespace kes
