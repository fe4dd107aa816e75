// Prints the application version as the program running from its bundle sees it, rewrites the
// bundle's Info.json with its argument, and prints the version again.

#include "platform/AppBundle.h"
#include "workspace/ViewHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    printf("%s\n", qPrintable(appVersion()));
    if (argc > 1) {
        QFile info(AppBundle::bundleDir().value_or(QString()) + "/Info.json");
        if (!info.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        info.write(argv[1]);
        info.close();
        printf("%s\n", qPrintable(appVersion()));
    }
    return 0;
}
