#include "workspace/ViewHelpers.h"

#include "platform/AppBundle.h"

#include <QCoreApplication>
#include <QJsonObject>

QString appVersionFrom(const QJsonObject &info)
{
    const QJsonValue version = info.value(QStringLiteral("shortVersion"));
    return version.isString() ? version.toString() : QStringLiteral("?");
}

const QString &appVersion()
{
    static const QString version = appVersionFrom(AppBundle::info());
    return version;
}

void noAction() {}

Label makeLabel(const QString &title, const QString &systemImage)
{
    const QByteArray key = title.toUtf8();
    return {QCoreApplication::translate("LeafTarn", key.constData()), systemImage};
}

Label scanButtonLabel()
{
    return makeLabel(QStringLiteral("Scannen"), QStringLiteral("scanner"));
}

Label rotateLabel()
{
    return makeLabel(QStringLiteral("180° drehen"), QStringLiteral("rotate.right"));
}

Label deleteLabel()
{
    return makeLabel(QStringLiteral("Löschen"), QStringLiteral("trash"));
}
