// Changes its own environment as the program does at start, then opens its argument with
// UrlOpener. Exit code 0 when UrlOpener started something.

#include "platform/ProcessEnvironment.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ProcessEnvironment::set("LD_LIBRARY_PATH", "/nach/dem/start");
    qputenv("LEAFTARN_NACH_DEM_START", "1");
    return UrlOpener::open(QUrl(QString::fromLocal8Bit(argv[1]))) ? 0 : 1;
}
