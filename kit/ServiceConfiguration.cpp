/*
 * Bundles an application with its product code, server and key, and builds service addresses from
 * the server. The production values are function-local statics, so the references handed out stay
 * valid while the program runs.
 */
#include "kit/ServiceConfiguration.h"

ServiceConfiguration::ServiceConfiguration(TarnApp app, const QString &productCode,
                                           const QUrl &server, const QString &publicKey)
    : app(app), productCode(productCode.toUpper()), server(server), publicKey(publicKey)
{
}

const QUrl &ServiceConfiguration::productionServer()
{
    static const QUrl server(QStringLiteral("https://dienste.leaftarn.de/"));
    return server;
}

const QString &ServiceConfiguration::productionPublicKey()
{
    static const QString key =
        QStringLiteral("MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAESMcfRvc250vP2Tp9xyZH6e8XVY"
                       "xhuP9d1n9buZk6Hi4sPngP9ihDizfg3dHpGMEToUSr2TbJKoHJUP2nlExo0A==");
    return key;
}

QUrl ServiceConfiguration::serviceUrl(const QString &path) const
{
    QUrl url = server;
    QString joined = url.path();
    // Base paths "/" and "" both turn "api/x" into "/api/x"; a leading slash in path would be
    // doubled.
    if (!joined.endsWith('/'))
        joined += '/';
    url.setPath(joined + path);
    return url;
}
