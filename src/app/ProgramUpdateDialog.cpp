/*
 * Builds the update window with fixed pixel geometry and runs the program replacement through a
 * ProgramUpdateInstaller the dialog owns. updateNow() checks that the program path can be written,
 * starts the installer and locks the update and later buttons. The installer's progress signals
 * drive the bar, and its finished signal reaches replaced(), which unlocks the buttons and reports
 * the outcome. reject() is refused while the installer runs, so Escape or the close button cannot
 * end the window during a replacement.
 */
#include "app/ProgramUpdateDialog.h"

#include "platform/Prompter.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kes {

namespace {

constexpr int Margin = 8;
constexpr int ButtonWidth = 100;
constexpr int ButtonHeight = 25;

QString failedText()
{
    return QStringLiteral("下载出错,请至官网下载最新版本！");
}

QString readOnlyText()
{
    return QStringLiteral("Kestrune 安装在当前用户无权写入的位置（例如由系统软件包安装），无法在程序内更新。"
                          "请使用系统的软件包管理器更新，或至官网下载最新版本。");
}

} // namespace

ProgramUpdateDialog::ProgramUpdateDialog(const ProgramUpdateOffer &offer, const ProgramUpdateInstaller::Job &job,
                                         QWidget *opener)
    : QDialog(opener)
    , m_job(job)
    , m_installer(new ProgramUpdateInstaller(this))
{
    setWindowTitle(QStringLiteral("更新 Kestrune"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    setModal(true);

    // The prompt, the progress bar and the buttons fit the collapsed height;
    // the release notes lie below it.
    auto *group = new QGroupBox(QStringLiteral("提示"), this);
    // Group at 4 to 46, bar at 52 to 68, buttons at 76 to 101: all fit above CollapsedHeight 110.
    group->setGeometry(Margin, 4, Width - 2 * Margin, 42);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(Margin, 2, Margin, 2);
    m_prompt = new QLabel(promptText(offer.name));
    m_prompt->setObjectName(QStringLiteral("updatePrompt"));
    m_prompt->setTextFormat(Qt::PlainText);
    groupLayout->addWidget(m_prompt);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("updateProgress"));
    m_progress->setGeometry(Margin, 52, Width - 2 * Margin, 16);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    const int buttonTop = 76;
    m_detailsButton = new QPushButton(QStringLiteral("查看详细信息"), this);
    m_detailsButton->setGeometry(Margin, buttonTop, ButtonWidth, ButtonHeight);
    m_laterButton = new QPushButton(QStringLiteral("下次再说"), this);
    // Later button x = 521 − 2 × 108 = 305; update button x = 521 − 108 = 413, ending at 513 to
    // leave the 8-pixel margin.
    m_laterButton->setGeometry(Width - 2 * (ButtonWidth + Margin), buttonTop, ButtonWidth, ButtonHeight);
    m_updateButton = new QPushButton(QStringLiteral("立刻更新"), this);
    m_updateButton->setGeometry(Width - ButtonWidth - Margin, buttonTop, ButtonWidth, ButtonHeight);
    m_updateButton->setDefault(true);

    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("updateDetails"));
    m_details->setReadOnly(true);
    m_details->setFrameShape(QFrame::NoFrame);
    m_details->setPlainText(offer.notes);
    // Starts at y = 110 with height 337 − 110 − 8 = 219, so it is clipped until the window grows
    // to ExpandedHeight.
    m_details->setGeometry(Margin, CollapsedHeight, Width - 2 * Margin, ExpandedHeight - CollapsedHeight - Margin);

    connect(m_detailsButton, &QPushButton::clicked, this, &ProgramUpdateDialog::toggleDetails);
    connect(m_laterButton, &QPushButton::clicked, this, &ProgramUpdateDialog::reject);
    connect(m_updateButton, &QPushButton::clicked, this, &ProgramUpdateDialog::updateNow);
    // The total > 0 check avoids dividing by zero when the size is unknown. Example: total
    // 3,000,000,000 and received 1,500,000,000 gives 50; the clamp holds the value at 100 if more
    // than the total arrives.
    connect(m_installer, &ProgramUpdateInstaller::progress, this, [this](qint64 total, qint64 received) {
        // The bar counts percent, so files beyond int's range fit too.
        if (total > 0)
            m_progress->setValue(int(std::clamp<qint64>(received * 100 / total, 0, 100)));
    });
    connect(m_installer, &ProgramUpdateInstaller::finished, this, &ProgramUpdateDialog::replaced);

    // Opens collapsed; isExpanded() simply compares the current height with ExpandedHeight.
    setFixedSize(Width, CollapsedHeight);
    if (opener)
        move(opener->pos() + QPoint(180, 140));
}

QString ProgramUpdateDialog::promptText(const QString &name)
{
    return QStringLiteral("发现") + name + QStringLiteral("新版本，是否更新？");
}

void ProgramUpdateDialog::toggleDetails()
{
    const bool expand = !isExpanded();
    setFixedSize(Width, expand ? ExpandedHeight : CollapsedHeight);
    m_detailsButton->setText(expand ? QStringLiteral("隐藏详细信息") : QStringLiteral("查看详细信息"));
}

void ProgramUpdateDialog::reject()
{
    // A replacement under way ends by itself (time-outs bound it): the
    // window stays until then, so its result is never lost.
    if (m_installer->isRunning())
        return;
    QDialog::reject();
}

void ProgramUpdateDialog::updateNow()
{
    // The write check runs before anything starts, so a read-only install only gets the
    // explanation.
    if (!ProgramUpdateInstaller::canReplace(m_job.programPath)) {
        Prompter::current().inform(readOnlyText(), QStringLiteral("提示信息"));
        return;
    }
    // If the start is refused, the buttons stay enabled and nothing changes.
    if (!m_installer->start(m_job))
        return;
    m_updateButton->setEnabled(false);
    m_laterButton->setEnabled(false);
    m_progress->setValue(0);
}

void ProgramUpdateDialog::replaced(const ProgramUpdateInstaller::Result &result)
{
    // Unlocked before the outcome is handled, so the user can retry after a failure or leave.
    m_updateButton->setEnabled(true);
    m_laterButton->setEnabled(true);
    switch (result.outcome) {
    case ProgramUpdateInstaller::Outcome::Installed:
        m_progress->setValue(m_progress->maximum());
        Prompter::current().inform(QStringLiteral("更新已完成，即将运行最新版。"), QStringLiteral("Kestrune"), true);
        // Emitted only after the user has been told, as the signal's contract says.
        Q_EMIT installed(m_job.programPath);
        return;
    case ProgramUpdateInstaller::Outcome::ReadOnly:
        Prompter::current().inform(readOnlyText(), QStringLiteral("提示信息"));
        return;
    case ProgramUpdateInstaller::Outcome::Failed:
        // The detailed error goes only to the log; the user sees the general message.
        qWarning("Kestrune: program update failed: %s", qPrintable(result.error));
        Prompter::current().inform(failedText(), QStringLiteral("提示信息"));
        return;
    }
}

} // namespace kes
