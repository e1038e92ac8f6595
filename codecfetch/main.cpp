// codecfetch: installs the codec pack named in services.ini, then ends.

#include "CodecFetchWindow.h"
#include "CodecInstaller.h"
#include "app/AppIcons.h"
#include "app/QtPrompter.h"
#include "net/Services.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrune"));
    // The window hides before the program quits, and a balloon keeps the program running for five
    // seconds with no window, so closing the last window must not quit.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(kes::AppIcons::windowIcon());
    kes::QtPrompter prompter;
    // Installed so that the failure prompt is shown as a Qt dialog.
    kes::Prompter::install(&prompter);

    // The installer is declared first, so it outlives the window. Its destructor deletes the
    // archive.
    kes::CodecInstaller installer(kes::Services::load());
    kes::CodecFetchWindow window(installer);
    window.show();
    return app.exec();
}
