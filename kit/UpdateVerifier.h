#pragma once

#include "kit/UpdateManifest.h"

#include <QString>
#include <optional>

// The checks of a downloaded package against its manifest, run off the main thread. Every
// step throws on failure: UpdateError for the road's own failures, std::runtime_error with a
// text for failing file work.
class UpdateVerifier {
public:
    // What the checks need, handed over as copies.
    struct Input {
        QString package;
        UpdateManifest manifest;
        QString workFolder;
        // The maker's key, which signs the bundle's seal.
        QString publicKey;
        // The running bundle's identifier.
        std::optional<QString> runningIdentifier;
    };

    // Unpacks into the work folder's "neu" and answers the verified new bundle's path.
    static QString prepareUpdate(const Input &input);
    static QString unpackAndVerify(const Input &input, const QString &unpackFolder);
    // 64 lower-case hexadecimal digits, read in chunks of 1 MiB.
    static QString sha256(const QString &path);
};
