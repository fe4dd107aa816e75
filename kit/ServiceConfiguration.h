#pragma once

#include "kit/TarnApp.h"

#include <QString>
#include <QUrl>

// Which application the kit serves and how it reaches the maker's services. A value.
struct ServiceConfiguration {
    // productCode is stored upper-cased.
    ServiceConfiguration(TarnApp app, const QString &productCode,
                         const QUrl &server = productionServer(),
                         const QString &publicKey = productionPublicKey());

    // The base address of the maker's services, built once.
    static const QUrl &productionServer();
    // Standard Base64 of the DER SubjectPublicKeyInfo of the P-256 key that signs envelopes.
    static const QString &productionPublicKey();

    // The base address with path appended as a path component ("api/update/LEAF").
    QUrl serviceUrl(const QString &path) const;

    friend bool operator==(const ServiceConfiguration &, const ServiceConfiguration &) = default;

    TarnApp app;
    QString productCode;
    QUrl server;
    QString publicKey;
};
