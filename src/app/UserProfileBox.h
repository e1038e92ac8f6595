#pragma once

#include <QWidget>

class QLineEdit;

namespace kes {

class Settings;

// The user profile, one row of the settings window's basic page: the user name (the
// cloud dialog's greeting) and the mailbox (the name of the user's cloud
// folder). A mailbox that is not a plain mail address is refused when it is
// entered: the box says so and goes back to the value held.
class UserProfileBox : public QWidget {
    Q_OBJECT
public:
    explicit UserProfileBox(Settings &settings, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *mailboxEdit() const { return m_mailbox; }

    // Takes the mailbox being typed (editing finished); false when refused.
    bool commitMailbox();

private:
    Settings &m_settings;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_mailbox = nullptr;
};

} // namespace kes
