#pragma once

#include "platform/Prompter.h"

class QWidget;

namespace kes {

// The program's Prompter: real message boxes and file dialogs, parented to the
// main window once it exists.
class QtPrompter final : public Prompter {
public:
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    Answer show(const Message &message) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
    void beep(Icon kind) override;

private:
    QWidget *m_parent = nullptr;
};

} // namespace kes
