#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// Strict typed reading of one JSON object's keys: a missing required key, a null where a value
// is required or a value of another JSON type fails the whole decoding. The first failure is
// kept as a German or English text.
class JsonDecoder {
public:
    // The decoder over the object that json holds; a failed one when it holds none.
    explicit JsonDecoder(const QByteArray &json);

    QString string(const char *key);
    std::optional<QString> optionalString(const char *key);
    bool boolean(const char *key);
    qint64 int64(const char *key);
    double number(const char *key);
    // A string holding a valid URL.
    QUrl url(const char *key);

    bool failed() const { return m_error.has_value(); }
    QString error() const { return m_error.value_or(QString()); }

    // The decoded record, or nullopt and the first failure in error (when given).
    template <typename T> std::optional<T> result(T value, QString *error) const
    {
        if (!failed())
            return value;
        if (error)
            *error = *m_error;
        return std::nullopt;
    }

private:
    // The value of a required key, or nothing after recording why it is missing.
    std::optional<QJsonValue> required(const char *key);
    void fail(const QString &message);
    void failType(const char *key, const QString &german, const QString &english);

    QJsonObject m_object;
    std::optional<QString> m_error;
};
