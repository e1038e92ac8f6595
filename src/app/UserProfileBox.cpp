/*
 * Builds the profile row: a name edit bound to the UserName setting and a mailbox edit whose text
 * reaches the settings only through commitMailbox. That commit runs on editingFinished, checks the
 * trimmed text, and on refusal puts back the stored value with a warning. Changes of the setting
 * made elsewhere flow back into the mailbox edit.
 */
#include "app/UserProfileBox.h"

#include "app/SettingControls.h"
#include "net/MailSubmission.h"
#include "online/CloudFavourites.h"
#include "platform/Prompter.h"
#include "settings/Settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kes {

UserProfileBox::UserProfileBox(Settings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("userProfileBox"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("userNameEdit"));
    m_name->setMaxLength(64);
    SettingControls::bindText(m_settings, m_name, SettingKey::UserName);
    m_mailbox = new QLineEdit(this);
    m_mailbox->setObjectName(QStringLiteral("userMailboxEdit"));
    m_mailbox->setMaxLength(254);
    m_mailbox->setPlaceholderText(QStringLiteral("例如：name@example.com"));
    m_mailbox->setToolTip(QStringLiteral("云端收藏夹以此邮箱地址为目录名"));
    m_mailbox->setText(m_settings.stringValue(SettingKey::UserMailbox));
    row->addWidget(new QLabel(QStringLiteral("用户名："), this));
    row->addWidget(m_name, 2);
    row->addWidget(new QLabel(QStringLiteral("邮箱地址："), this));
    row->addWidget(m_mailbox, 3);

    // The mailbox reaches the settings only once typed in full and valid.
    connect(m_mailbox, &QLineEdit::editingFinished, this, &UserProfileBox::commitMailbox);
    m_settings.onChange(SettingKey::UserMailbox, m_mailbox, [this] {
        // The comparison leaves the edit alone when it already shows the stored value.
        if (m_mailbox->text() != m_settings.stringValue(SettingKey::UserMailbox))
            m_mailbox->setText(m_settings.stringValue(SettingKey::UserMailbox));
    });
}

bool UserProfileBox::commitMailbox()
{
    const QString typed = m_mailbox->text().trimmed();
    // Unchanged text counts as accepted and writes nothing.
    if (typed == m_settings.stringValue(SettingKey::UserMailbox))
        return true;
    // Empty text is accepted: it clears the stored mailbox.
    if (!typed.isEmpty() && !MailSubmission::isUsableMailbox(typed)) {
        m_mailbox->setText(m_settings.stringValue(SettingKey::UserMailbox));
        Prompter::current().beep(Prompter::Icon::Warning);
        Prompter::current().show(
            {QStringLiteral("邮箱地址格式不正确，请重新输入！"), QStringLiteral("Kestrune"), Prompter::Icon::Warning});
        return false;
    }
    m_settings.setValue(SettingKey::UserMailbox, typed);
    // Puts the trimmed text back so the edit shows exactly what was stored.
    m_mailbox->setText(typed);
    return true;
}

} // namespace kes
