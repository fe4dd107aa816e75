#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of the workspace's error types: every failure carries its German description.
class WorkspaceError : public std::exception {
public:
    explicit WorkspaceError(QString description)
        : m_description(std::move(description)), m_utf8(m_description.toUtf8())
    {
    }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};
