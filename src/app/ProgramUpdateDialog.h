#pragma once

#include "online/ProgramUpdateInstaller.h"
#include "online/ProgramUpdateOffer.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kes {

// The update window ("更新 Kestrune"): 521 pixels wide, collapsed to a client
// height of 110 (prompt, buttons and progress bar) or expanded to 337 with the
// release notes. "立刻更新" runs the replacement on a worker with its progress
// on the bar; the button stays disabled, and the window open, while it runs.
// Opened 180 pixels right of and 140 below its opener's top-left corner,
// stay-on-top and modal.
class ProgramUpdateDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 521;
    static constexpr int CollapsedHeight = 110;
    static constexpr int ExpandedHeight = 337;

    ProgramUpdateDialog(const ProgramUpdateOffer &offer, const ProgramUpdateInstaller::Job &job, QWidget *opener);

    static QString promptText(const QString &name);

    QLabel *prompt() const { return m_prompt; }
    QPlainTextEdit *details() const { return m_details; }
    QPushButton *detailsButton() const { return m_detailsButton; }
    QPushButton *laterButton() const { return m_laterButton; }
    QPushButton *updateButton() const { return m_updateButton; }
    QProgressBar *progressBar() const { return m_progress; }
    bool isExpanded() const { return height() == ExpandedHeight; }

Q_SIGNALS:
    // The new program is in place and the user has been told: start it.
    void installed(const QString &programPath);

protected:
    void reject() override;

private:
    void toggleDetails();
    void updateNow();
    void replaced(const ProgramUpdateInstaller::Result &result);

    ProgramUpdateInstaller::Job m_job;
    ProgramUpdateInstaller *m_installer = nullptr;
    QLabel *m_prompt = nullptr;
    QPlainTextEdit *m_details = nullptr;
    QPushButton *m_detailsButton = nullptr;
    QPushButton *m_laterButton = nullptr;
    QPushButton *m_updateButton = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace kes
