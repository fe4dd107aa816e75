#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure of the update road. Its text comes in German and English; description() picks one
// by the kit's language.
class UpdateError : public std::exception {
public:
    enum class Kind { server, tool, invalidSignature, wrongApp, damaged, notAnApp };

    // The update service or the package server answered unexpectedly: "?" or "HTTP <code>".
    static UpdateError server(const QString &answer);
    // A tool or a step of the installer failed with this output.
    static UpdateError tool(const QString &name, const QString &output);
    static UpdateError invalidSignature();
    static UpdateError wrongApp();
    static UpdateError damaged();
    static UpdateError notAnApp();

    Kind kind() const { return m_kind; }
    QString description() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

    friend bool operator==(const UpdateError &a, const UpdateError &b)
    {
        return a.m_kind == b.m_kind && a.m_first == b.m_first && a.m_second == b.m_second;
    }

private:
    UpdateError(Kind kind, QString first = {}, QString second = {});

    Kind m_kind;
    QString m_first;
    QString m_second;
    QByteArray m_utf8;
};
