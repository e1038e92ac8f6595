/*
 * Shows a page on which the user picks a meditation track, previews it, sets start and end minutes
 * and a mode, and turns these into a plan added to the scheduler. MeditationPlans, built from the
 * loaded services, supplies the lists, paths, checks and the finished plan entry. The page itself
 * holds the widgets, the preview sound and the download task. The normalPage callback is asked for
 * the cycle and kind each time a plan is made. The download task's progress and finished signals
 * drive the thin progress bar and reload the track list.
 */
#include "app/MeditationPage.h"

#include "app/AppSession.h"
#include "net/Services.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "playback/GreetingSound.h"
#include "playback/engine/EngineConstants.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace kes {

namespace {

QLineEdit *minutesField(const QString &value)
{
    auto *field = new QLineEdit(value);
    // The pattern also accepts empty text, so an empty field reaches planFor, which judges it. The
    // validator is parented to the field and freed with it.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setMaximumWidth(60);
    return field;
}

// Sets the hint of "开始执行" from the start minutes each time the mouse enters it.
class HintOnHover : public QObject {
public:
    // Parented to the button, so it is deleted with the button.
    HintOnHover(QPushButton *button, QLineEdit *minutes)
        : QObject(button)
        , m_button(button)
        , m_minutes(minutes)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The hint is rebuilt on each Enter, so it reflects whatever the start field holds at that
        // moment.
        if (event->type() == QEvent::Enter)
            m_button->setToolTip(MeditationPlans::startHint(m_minutes->text()));
        // The base filter's result is returned, so the button still receives every event.
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton *m_button;
    QLineEdit *m_minutes;
};

} // namespace

MeditationPage::MeditationPage(AppSession &session, std::function<PlanBook::Entry()> normalPage, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_normalPage(std::move(normalPage))
    , m_plans(Services::load())
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    m_music = new QComboBox;
    m_music->addItems(MeditationPlans::loadList());
    // With no track chosen the current text is empty, so startPreview does nothing until the user
    // picks one.
    m_music->setCurrentIndex(-1);
    auto *play = new QToolButton;
    play->setText(QStringLiteral("播放"));
    auto *stop = new QToolButton;
    stop->setText(QStringLiteral("停止"));
    auto *musicRow = new QHBoxLayout;
    musicRow->addWidget(m_music, 1);
    musicRow->addWidget(play);
    musicRow->addWidget(stop);
    form->addRow(QStringLiteral("冥想音乐:"), musicRow);
    // A new choice is loaded, not played: the user presses play.
    connect(m_music, &QComboBox::currentTextChanged, this, [this] { stopPreview(); });
    connect(play, &QToolButton::clicked, this, &MeditationPage::startPreview);
    connect(stop, &QToolButton::clicked, this, &MeditationPage::stopPreview);

    m_start = minutesField(QStringLiteral("5"));
    m_end = minutesField(QStringLiteral("20"));
    auto *times = new QHBoxLayout;
    times->addWidget(m_start);
    times->addWidget(new QLabel(QStringLiteral("分钟后开始")));
    times->addWidget(m_end);
    times->addWidget(new QLabel(QStringLiteral("分钟后")));
    times->addStretch(1);
    form->addRow(times);

    m_mode = new QComboBox;
    m_mode->addItems(MeditationPlans::modes());
    // The combo's first item became current before the connection below existed, so the action for
    // it is set here by hand.
    m_action = MeditationPlans::actionForMode(m_mode->currentText());
    connect(m_mode, &QComboBox::currentTextChanged, this,
            [this](const QString &mode) { m_action = MeditationPlans::actionForMode(mode); });
    form->addRow(QStringLiteral("模式:"), m_mode);
    layout->addWidget(buildStartRow());

    m_download = new QPushButton(QStringLiteral("下载自带冥想音乐"));
    auto *submit = new QPushButton(QStringLiteral("我有更好的冥想音乐想要提交"));
    auto *what = new QPushButton(QStringLiteral("什么是冥想"));
    auto *links = new QHBoxLayout;
    links->addWidget(m_download);
    links->addWidget(submit);
    links->addWidget(what);
    layout->addLayout(links);
    connect(m_download, &QPushButton::clicked, this, &MeditationPage::downloadMusic);
    connect(submit, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(m_plans.submitMailUrl()); });
    connect(what, &QPushButton::clicked, this, [] {
        Prompter::current().show({MeditationPlans::explanation(), QStringLiteral("Kestrune"), Prompter::Icon::None,
                                  Prompter::Buttons::Ok, true});
    });

    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    layout->addStretch(1);

    connect(&m_downloadTask, &TransferTask::progress, this, [this](qint64 total, qint64 received) {
        // Kilobytes, so that large archives fit the bar's int range.
        if (total > 0) {
            // Adding 1 keeps the range above zero for short files: a total of 500 gives a range of
            // 0..1 and a value of 0. A total of 3000000 with 1500000 received gives a range of
            // 0..2930 and a value of 1464. Received bytes are clamped to the total, and a total of
            // 0 or less leaves the bar as it was.
            m_progress->setRange(0, int(total / 1024) + 1);
            m_progress->setValue(int(std::min(received, total) / 1024));
        }
    });
    connect(&m_downloadTask, &TransferTask::finished, this, &MeditationPage::showDownloadEnd);
}

MeditationPage::~MeditationPage() = default;

QWidget *MeditationPage::buildStartRow()
{
    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_begin = new QPushButton(QStringLiteral("开始执行"));
    new HintOnHover(m_begin, m_start);
    connect(m_begin, &QPushButton::clicked, this, [this] { createPlan(); });
    buttons->addWidget(m_begin);
    // The 10 and 20 buttons pass their minutes and override the start field. A negative
    // startMinutes, as from the "开始执行" button, means the field's text is used.
    for (const int minutes : {10, 20}) {
        auto *quick = new QToolButton;
        quick->setText(QString::number(minutes));
        quick->setToolTip(QStringLiteral("%1分钟后开始播放").arg(minutes));
        connect(quick, &QToolButton::clicked, this, [this, minutes] { createPlan(minutes); });
        buttons->addWidget(quick);
    }
    buttons->addStretch(1);
    return row;
}

void MeditationPage::startPreview()
{
    if (m_music->currentText().isEmpty())
        return;
    // Assigning a new sound frees any earlier preview, so pressing play again restarts the sound.
    m_preview = std::make_unique<GreetingSound>(m_session.engine());
    m_preview->play(m_plans.trackPath(m_music->currentText()), engine::DeviceDefault);
}

void MeditationPage::stopPreview()
{
    m_preview.reset(); // frees the sound
}

void MeditationPage::createPlan(int startMinutes)
{
    PlanBook::Entry normal = m_normalPage();
    MeditationPlans::Request request{
        m_music->currentText(), startMinutes < 0 ? m_start->text() : QString::number(startMinutes),
        m_end->text(),          m_action,
        normal.cycle,           normal.kind};
    PlanBook::Entry entry;
    QString problem;
    // If planFor fails, its problem text is shown and nothing is added; the preview keeps playing.
    if (!m_plans.planFor(request, Clock::current().now(), entry, problem)) {
        Prompter::current().show(
            {problem, QStringLiteral("Kestrune"), Prompter::Icon::Warning, Prompter::Buttons::Ok, true});
        return;
    }
    // The preview is stopped only once a plan has been accepted.
    stopPreview();
    m_session.scheduler().plans().add(entry, m_plans.rowTexts(request));
    Q_EMIT planCreated();
}

void MeditationPage::downloadMusic()
{
    if (!m_downloadTask.start(m_plans.downloadJob()))
        return; // one download at a time
    m_download->setEnabled(false);
    // A range of 0..0 makes the bar show busy.
    m_progress->setRange(0, 0); // busy until the length is announced
}

void MeditationPage::showDownloadEnd(const QString &error)
{
    m_download->setEnabled(true);
    m_progress->setRange(0, 1);
    // On success the bar is full (1 of 1); on failure it is empty.
    m_progress->setValue(error.isEmpty() ? 1 : 0);
    if (!error.isEmpty()) {
        // The program keeps running: the user may try again later.
        qWarning("meditation music download: %s", qPrintable(error));
        Prompter::current().inform(MeditationPlans::downloadError(), QStringLiteral("提示信息"));
        Q_EMIT downloadFinished(false);
        return;
    }
    // The list is replaced with the tracks found on disk, and no track is left chosen.
    m_music->clear();
    m_music->addItems(m_plans.tracksOnDisk());
    m_music->setCurrentIndex(-1);
    Notifier::current().notify(QStringLiteral("Kestrune"), QStringLiteral("下载成功"),
                               QStringLiteral("您可从下拉列表中选择您喜欢的冥想音乐！"));
    Q_EMIT downloadFinished(true);
}

void MeditationPage::saveList()
{
    // The archive is removed before the list is written. Every item in the combo is saved in its
    // current order.
    QFile::remove(MeditationPlans::archivePath());
    QStringList tracks;
    for (int i = 0; i < m_music->count(); ++i)
        tracks.append(m_music->itemText(i));
    if (!MeditationPlans::saveList(tracks))
        Prompter::current().error(QStringLiteral("无法保存冥想音乐列表：") + QStringLiteral("Kes/med.txt"));
}

} // namespace kes
