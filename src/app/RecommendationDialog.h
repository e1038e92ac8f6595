#pragma once

#include "online/RecommendationForm.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kes {

class MailCommands;

// "Kestrune - 我要推荐": recommends the current station (or only the user's
// cloud favourites) by mail. It binds its controls to a RecommendationForm;
// "我要推荐" runs MailCommands::recommend and closes when the mail is under way.
class RecommendationDialog : public QDialog {
    Q_OBJECT
public:
    RecommendationDialog(MailCommands &commands, const QString &stationName, const QString &genre,
                         const QString &userName, const QString &userMailbox, QWidget *parent = nullptr);

    const RecommendationForm &form() const { return m_form; }

    QLineEdit *stationNameBox() const { return m_name; }
    QLineEdit *genreBox() const { return m_genre; }
    QComboBox *methodBox() const { return m_method; }
    QLabel *contactLabel() const { return m_contactLabel; }
    QLineEdit *contactBox() const { return m_contact; }
    QLineEdit *nicknameBox() const { return m_nickname; }
    QCheckBox *cloudOnlyBox() const { return m_cloudOnly; }
    QPushButton *recommendButton() const { return m_recommend; }

    // "我要推荐".
    void recommend();

private:
    QWidget *buildTopStrip();
    QWidget *buildDetails();
    void methodChosen(int index);
    void cloudOnlyChanged(bool on);

    MailCommands &m_commands;
    const QString m_userName;
    const QString m_userMailbox;
    RecommendationForm m_form;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_genre = nullptr;
    QComboBox *m_method = nullptr;
    QLabel *m_contactLabel = nullptr;
    QLineEdit *m_contact = nullptr;
    QLineEdit *m_nickname = nullptr;
    QCheckBox *m_cloudOnly = nullptr;
    QPushButton *m_recommend = nullptr;
    QWidget *m_details = nullptr;
};

} // namespace kes
