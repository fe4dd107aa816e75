/*
 * Reads and writes typed values on top of one QSettings object that the instance owns. Reads go
 * through QVariant, where an invalid one means the key is absent and leads to the fallback or
 * nullopt. JSON is stored as plain text, and both directions wrap the value in an array because
 * QJsonDocument holds only arrays and objects at its top level.
 */
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

UserDefaults::UserDefaults() : m_settings(std::make_unique<QSettings>("LeafTarn", "LeafTarn")) {}

UserDefaults::UserDefaults(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

bool UserDefaults::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return fallback;
    // Compared as text because an INI file gives back strings, not booleans. " TRUE " and "1"
    // count as true; other text such as "yes" gives the fallback.
    const QString text = v.toString().trimmed().toLower();
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return fallback;
}

QString UserDefaults::stringValue(const QString &key, const QString &fallback) const
{
    // The fallback serves only an absent key; a stored empty string is returned as it is.
    return optionalString(key).value_or(fallback);
}

std::optional<QString> UserDefaults::optionalString(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> UserDefaults::rawJson(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString().toUtf8();
}

std::optional<QJsonValue> UserDefaults::jsonValue(const QString &key) const
{
    const auto raw = rawJson(key);
    if (!raw)
        return std::nullopt;
    // Wrapped in an array so that scalars parse too.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + *raw + "]", &error);
    // The size check rejects text that is valid only inside the brackets: an empty string becomes
    // "[]" with no element, and "1,2" becomes an array of two.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

void UserDefaults::setBool(const QString &key, bool value)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setJson(const QString &key, const QJsonValue &value)
{
    // Compact output has no whitespace around the brackets, so cutting one byte at each end is
    // exact: "[5]" is stored as "5".
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strip the wrapping brackets.
    m_settings->setValue(key, QString::fromUtf8(text.mid(1, text.size() - 2)));
}

void UserDefaults::remove(const QString &key)
{
    m_settings->remove(key);
}

void UserDefaults::sync()
{
    // QSettings buffers writes; this writes them out now and picks up changes other processes have
    // made to the store.
    m_settings->sync();
}
