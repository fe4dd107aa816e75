#pragma once

#include <QJsonValue>
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

// Typed access to the user-defaults store (QSettings "LeafTarn"/"LeafTarn"). Every read names
// its default; JSON values are kept as compact JSON text.
class UserDefaults {
public:
    UserDefaults();
    // A store in its own file, for tests and tools.
    explicit UserDefaults(const QString &iniPath);

    bool contains(const QString &key) const;
    bool boolValue(const QString &key, bool fallback) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    std::optional<QString> optionalString(const QString &key) const;
    // The stored JSON text parsed; nullopt when absent or not JSON.
    std::optional<QJsonValue> jsonValue(const QString &key) const;
    std::optional<QByteArray> rawJson(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setString(const QString &key, const QString &value);
    void setJson(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    void sync();

private:
    std::unique_ptr<QSettings> m_settings;
};
