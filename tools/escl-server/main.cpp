// leaftarn-escl-server: a loopback eSCL scanner for trying the scanner client by hand.
#include "tools/escl-server/EsclLoopbackServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("eSCL-Testscanner auf 127.0.0.1");
    parser.addHelpOption();
    parser.addOption({"port", "Port (0: ein freier).", "port", "0"});
    parser.addOption({"sheets", "Blätter im Einzug.", "n", "3"});
    parser.addOption({"simplex", "Einzug ohne Duplex."});
    parser.addOption({"no-flatbed", "Ohne Flachbett."});
    parser.process(app);

    // The server has to exist before its configuration can be read, and it lives until main
    // returns, so it keeps answering while app.exec() runs.
    EsclLoopbackServer server;
    // Reading the defaults first and changing two flags keeps the other settings, such as
    // resolutions and page size.
    auto config = server.config();
    config.duplex = !parser.isSet("simplex");
    config.platen = !parser.isSet("no-flatbed");
    server.setConfig(config);
    server.setSheets(parser.value("sheets").toInt());
    if (!server.start(quint16(parser.value("port").toUInt()))) {
        std::fprintf(stderr, "Der Port ist belegt.\n");
        return 1;
    }
    std::printf("%s\n", server.baseUrl().toString().toUtf8().constData());
    // When stdout is a pipe it is buffered, and a calling script would not see the address while
    // the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
