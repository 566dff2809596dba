/*
 * Creates the Qt application before Main runs, since widgets need it, then enters the event loop.
 */
#include "Module1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quindle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon32.png")));
    Main();
    return QApplication::exec();
}
