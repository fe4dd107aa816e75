// Prints the kit's language as the program running from its bundle sees it; with an argument,
// writes that text as the bundle's Info.json afterwards and prints the language again.

#include "kit/UiLanguage.h"
#include "platform/AppBundle.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    printf("%s\n", qPrintable(uiLanguage()));
    if (argc > 1) {
        QFile info(AppBundle::bundleDir().value_or(QString()) + "/Info.json");
        if (!info.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        info.write(argv[1]);
        info.close();
        printf("%s\n", qPrintable(uiLanguage()));
    }
    return 0;
}
