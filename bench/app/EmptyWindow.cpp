// An empty Qt main window of the program's size and title: the reference the
// program's start-up time is measured against.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrune"));
    window.setFixedSize(720, 503);
    window.show();
    return app.exec();
}
