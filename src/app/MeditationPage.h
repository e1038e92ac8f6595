#pragma once

#include "net/TransferTask.h"
#include "scheduler/MeditationPlans.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace kes {

class AppSession;
class GreetingSound;

// The plan editor's "冥想" page: binds its controls to MeditationPlans. The
// normal page's period and plan kind come from `normalPage` when a start
// button creates the plan; planCreated() then lets the editor close as after
// saving a plan.
class MeditationPage : public QWidget {
    Q_OBJECT
public:
    MeditationPage(AppSession &session, std::function<PlanBook::Entry()> normalPage, QWidget *parent = nullptr);
    ~MeditationPage() override;

    QComboBox *musicList() const { return m_music; }
    QLineEdit *startMinutes() const { return m_start; }
    QLineEdit *endMinutes() const { return m_end; }
    QComboBox *modeList() const { return m_mode; }
    QPushButton *downloadButton() const { return m_download; }
    QProgressBar *progressBar() const { return m_progress; }
    QString action() const { return m_action; }

    // "开始执行" (minutes < 0: the "分钟后开始" field), "10" and "20".
    void createPlan(int startMinutes = -1);
    // "下载自带冥想音乐".
    void downloadMusic();
    // The editor closes: the list goes to Kes/med.txt, the archive away.
    void saveList();

Q_SIGNALS:
    void planCreated();
    void downloadFinished(bool ok);

private:
    QWidget *buildStartRow();
    void startPreview();
    void stopPreview();
    void showDownloadEnd(const QString &error);

    AppSession &m_session;
    std::function<PlanBook::Entry()> m_normalPage;
    MeditationPlans m_plans;
    TransferTask m_downloadTask;
    std::unique_ptr<GreetingSound> m_preview;
    QString m_action;
    QComboBox *m_music = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QComboBox *m_mode = nullptr;
    QPushButton *m_begin = nullptr;
    QPushButton *m_download = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace kes
