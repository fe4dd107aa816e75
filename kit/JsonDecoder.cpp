/*
 * Parses a JSON text once in the constructor and then hands out typed values by key. Each getter
 * returns a neutral value on failure (empty, false, 0 or nullopt) and records the reason through
 * fail, so a caller can read its keys in a row and ask failed() or result() at the end. A neutral
 * value alone therefore does not tell a failure from real data.
 */
#include "kit/JsonDecoder.h"

#include "kit/UiLanguage.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

JsonDecoder::JsonDecoder(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // After this return m_object stays empty, so later required reads fail as well, but the
        // parse error remains the one reported.
        fail(localizedText(
            QString("Die Daten sind kein gültiges JSON (Stelle %1).").arg(parseError.offset),
            QString("The data is not valid JSON (offset %1).").arg(parseError.offset)));
        return;
    }
    if (!document.isObject()) {
        fail(localizedText("Die Daten sind kein JSON-Objekt.", "The data is not a JSON object."));
        return;
    }
    m_object = document.object();
}

void JsonDecoder::fail(const QString &message)
{
    // A message already set is kept, so the order of the reads decides which failure is reported.
    if (!m_error)
        m_error = message;
}

void JsonDecoder::failType(const char *key, const QString &german, const QString &english)
{
    fail(localizedText(
        QString("Der Wert von „%1“ ist %2.").arg(QLatin1StringView(key), german),
        QString("The value of “%1” is not %2.").arg(QLatin1StringView(key), english)));
}

std::optional<QJsonValue> JsonDecoder::required(const char *key)
{
    // An absent key comes back as Undefined and a written null as Null; the two get separate
    // messages.
    const QJsonValue v = m_object.value(QLatin1StringView(key));
    if (v.isUndefined()) {
        fail(localizedText(QString("Der Schlüssel „%1“ fehlt.").arg(QLatin1StringView(key)),
                           QString("The key “%1” is missing.").arg(QLatin1StringView(key))));
        return std::nullopt;
    }
    if (v.isNull()) {
        fail(localizedText(
            QString("Der Schlüssel „%1“ hat keinen Wert.").arg(QLatin1StringView(key)),
            QString("The key “%1” has no value.").arg(QLatin1StringView(key))));
        return std::nullopt;
    }
    return v;
}

QString JsonDecoder::string(const char *key)
{
    const auto v = required(key);
    if (!v)
        return {};
    if (!v->isString()) {
        failType(key, "kein Text", "a string");
        return {};
    }
    return v->toString();
}

std::optional<QString> JsonDecoder::optionalString(const char *key)
{
    const QJsonValue v = m_object.value(QLatin1StringView(key));
    // Absent and null both mean "no value" and record nothing; only a present value of another
    // type fails.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString()) {
        failType(key, "kein Text", "a string");
        return std::nullopt;
    }
    return v.toString();
}

bool JsonDecoder::boolean(const char *key)
{
    const auto v = required(key);
    if (!v)
        return false;
    if (!v->isBool()) {
        failType(key, "kein Wahrheitswert", "a Boolean");
        return false;
    }
    return v->toBool();
}

qint64 JsonDecoder::int64(const char *key)
{
    const auto v = required(key);
    if (!v)
        return 0;
    // toInteger answers its default unless the number is whole and fits: two defaults tell.
    const qint64 value = v->toInteger(0);
    // For 2.5 the two calls give 0 and 1, so the value is refused; for 7 both give 7.
    if (!v->isDouble() || value != v->toInteger(1)) {
        failType(key, "keine ganze Zahl", "an integer");
        return 0;
    }
    return value;
}

double JsonDecoder::number(const char *key)
{
    const auto v = required(key);
    if (!v)
        return 0;
    if (!v->isDouble()) {
        failType(key, "keine Zahl", "a number");
        return 0;
    }
    return v->toDouble();
}

QUrl JsonDecoder::url(const char *key)
{
    const QString text = string(key);
    // This also returns early when a different key failed before, since the error is shared by the
    // whole decoder.
    if (failed())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid()) {
        failType(key, "keine URL", "a URL");
        return {};
    }
    return url;
}
