#include "shell/QuitOnSignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimpsehold"));
    QApplication::setOrganizationDomain(QStringLiteral("local.glimpsehold"));
    // An accessory app: it starts with no window and keeps running without one.
    QApplication::setQuitOnLastWindowClosed(false);
    glimpsehold::QuitOnSignals quitOnSignals;
    return QApplication::exec();
}
