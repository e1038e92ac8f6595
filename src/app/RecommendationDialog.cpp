/*
 * Builds the recommendation dialog and keeps a RecommendationForm in step with it. Every edit
 * writes straight into m_form. The method list relabels and refills the contact field. The
 * cloud-only switch hides the details and resizes the window to the form's own height. The
 * recommend button passes the form, the user's name and the mailbox to MailCommands, and the
 * dialog closes only when that call returns true.
 */
#include "app/RecommendationDialog.h"

#include "online/MailCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace kes {

namespace {

constexpr int DialogWidth = 360;

// The contact box takes only what the chosen method allows (QQ: digits).
class ContactValidator : public QValidator {
public:
    // Holds a reference, not a copy, so each check uses the method chosen at the moment of typing.
    // The form belongs to the dialog, which outlives the contact box that owns this validator.
    ContactValidator(const RecommendationForm &form, QObject *parent)
        : QValidator(parent)
        , m_form(form)
    {
    }
    State validate(QString &text, int &) const override
    {
        // Invalid rather than Intermediate: a keystroke that breaks the method's rule is refused
        // outright, not kept for later correction.
        return RecommendationForm::acceptsContact(m_form.method, text) ? Acceptable : Invalid;
    }

private:
    const RecommendationForm &m_form;
};

} // namespace

RecommendationDialog::RecommendationDialog(MailCommands &commands, const QString &stationName, const QString &genre,
                                           const QString &userName, const QString &userMailbox, QWidget *parent)
    : QDialog(parent)
    , m_commands(commands)
    , m_userName(userName)
    , m_userMailbox(userMailbox)
{
    setWindowTitle(QStringLiteral("Kestrune - 我要推荐"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    // Set before the detail page is built, so the name and genre boxes start with these values.
    m_form.stationName = stationName;
    m_form.genre = genre;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopStrip());
    column->addWidget(buildDetails());
    // The width is fixed; the height comes from the form, which accounts for whether the details
    // are shown.
    setFixedSize(DialogWidth, m_form.clientHeight());
}

QWidget *RecommendationDialog::buildTopStrip()
{
    auto *strip = new QWidget;
    strip->setFixedHeight(RecommendationForm::CloudOnlyHeight);
    auto *row = new QHBoxLayout(strip);
    m_cloudOnly = new QCheckBox(QStringLiteral("仅分享我的云端收藏夹"));
    connect(m_cloudOnly, &QCheckBox::toggled, this, &RecommendationDialog::cloudOnlyChanged);
    row->addWidget(m_cloudOnly);
    row->addStretch(1);
    m_recommend = new QPushButton(QStringLiteral("我要推荐"));
    m_recommend->setDefault(true);
    connect(m_recommend, &QPushButton::clicked, this, &RecommendationDialog::recommend);
    row->addWidget(m_recommend);
    auto *exit = new QPushButton(QStringLiteral("退出"));
    // The exit button is not auto-default, so Enter goes to the recommend button, which is the
    // default.
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(exit);
    return strip;
}

QWidget *RecommendationDialog::buildDetails()
{
    m_details = new QWidget;
    auto *form = new QFormLayout(m_details);
    m_name = new QLineEdit(m_form.stationName);
    // Each edit writes into the form at once, so there is no read-back step before sending.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.stationName = text; });
    form->addRow(QStringLiteral("电台名称:  "), m_name);
    m_genre = new QLineEdit(m_form.genre);
    m_genre->setReadOnly(true);
    form->addRow(QStringLiteral("流派:  "), m_genre);
    m_method = new QComboBox;
    m_method->addItems(RecommendationForm::methodNames());
    form->addRow(QStringLiteral("分享交流方式:"), m_method);
    m_contactLabel = new QLabel(RecommendationForm::contactLabel(m_form.method));
    m_contact = new QLineEdit;
    // Parented to the contact box, so it is destroyed with it.
    m_contact->setValidator(new ContactValidator(m_form, m_contact));
    connect(m_contact, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.contact = text; });
    form->addRow(m_contactLabel, m_contact);
    m_nickname = new QLineEdit(m_form.nickname);
    m_nickname->setPlaceholderText(RecommendationForm::DefaultNickname);
    connect(m_nickname, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.nickname = text; });
    form->addRow(QStringLiteral("网名:"), m_nickname);
    // Connected only after addItems: filling the empty list moves its index to 0 and emits
    // currentIndexChanged. Connected earlier, that would run methodChosen before the contact label
    // and box exist.
    connect(m_method, &QComboBox::currentIndexChanged, this, &RecommendationDialog::methodChosen);
    return m_details;
}

void RecommendationDialog::methodChosen(int index)
{
    // A cleared list reports -1, and there is then no method to apply.
    if (index < 0)
        return;
    // The list position is taken as the enum value, so methodNames() must list the methods in enum
    // order.
    const auto method = RecommendationForm::Method(index);
    m_form.chooseMethod(method);
    const RecommendationForm::ContactField field = RecommendationForm::contactFieldFor(method);
    m_contactLabel->setText(field.label);
    // The form supplies the label, the preset text and whether the box can be edited; a disabled
    // box keeps its preset text.
    m_contact->setText(field.text);
    m_contact->setEnabled(field.enabled);
}

void RecommendationDialog::cloudOnlyChanged(bool on)
{
    m_form.setCloudFavouritesOnly(on);
    // Cloud-only sharing forces the anonymous method. If the index actually changes, the list's
    // signal runs methodChosen.
    if (on)
        m_method->setCurrentIndex(int(RecommendationForm::Method::Anonymous));
    m_details->setVisible(!on);
    // Recomputed after the details are hidden or shown, so the window shrinks to the top strip or
    // grows back.
    setFixedSize(DialogWidth, m_form.clientHeight());
}

void RecommendationDialog::recommend()
{
    // A false result leaves the dialog open with everything entered, so the user can correct it
    // and try again.
    if (!m_commands.recommend(m_form, m_userName, m_userMailbox))
        return;
    hide();
    accept();
}

} // namespace kes
