/*
 * Shows the program's prompts with Qt. A Message becomes a modal QMessageBox: its icon and button
 * set are mapped from the Prompter enums, its standard buttons get Chinese captions, and the
 * clicked button is mapped back to a Prompter answer. File and folder choices go straight to the
 * static QFileDialog helpers. Every box and dialog is parented to the widget given to
 * setParentWidget, or to none before that call.
 */
#include "app/QtPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kes {

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::Warning: return QMessageBox::Warning;
    case Prompter::Icon::Error: return QMessageBox::Critical;
    case Prompter::Icon::Question: return QMessageBox::Question;
    // None, and any value outside the listed cases, falls through to NoIcon below.
    case Prompter::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(Prompter::Buttons buttons)
{
    switch (buttons) {
    case Prompter::Buttons::Ok: return QMessageBox::Ok;
    case Prompter::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompter::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Prompter::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only for a value outside the enum; a box with a single OK button is the fallback.
    return QMessageBox::Ok;
}

Prompter::Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok: return Prompter::Answer::Ok;
    case QMessageBox::Yes: return Prompter::Answer::Yes;
    case QMessageBox::No: return Prompter::Answer::No;
    // exec() returns the clicked StandardButton; Cancel and any other value count as Cancel.
    default: return Prompter::Answer::Cancel;
    }
}

} // namespace

Prompter::Answer QtPrompter::show(const Message &message)
{
    QMessageBox box(boxIcon(message.icon), message.caption, message.text, boxButtons(message.buttons), m_parent);
    box.setTextFormat(Qt::PlainText); // messages may carry station and file names
    if (message.topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // button() returns null for a standard button the box does not have, so only the buttons
    // actually shown are relabelled.
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {{QMessageBox::Ok, QStringLiteral("确定")},
                                                                        {QMessageBox::Cancel, QStringLiteral("取消")},
                                                                        {QMessageBox::Yes, QStringLiteral("是")},
                                                                        {QMessageBox::No, QStringLiteral("否")}};
    for (const auto &[button, caption] : captions) {
        if (QAbstractButton *shown = box.button(button))
            shown->setText(caption);
    }
    return answerOf(box.exec());
}

QString QtPrompter::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, dir, filter);
}

QString QtPrompter::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(m_parent, caption, dir, filter);
}

QString QtPrompter::existingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, dir);
}

// The kind is ignored: every beep is the platform's default sound.
void QtPrompter::beep(Icon)
{
    QApplication::beep();
}

} // namespace kes
