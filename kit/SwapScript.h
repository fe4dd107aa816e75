#pragma once

#include <QString>

// The script "tauschen.sh" that swaps the bundles once the program has quit. Run with /bin/sh
// and the arguments: process id, old bundle, new bundle, backup path, work folder.
class SwapScript {
public:
    static constexpr const char *fileName = "tauschen.sh";

    // The script for a product's update to the release labelled label; line breaks and other
    // control characters in both become blanks.
    static QString text(const QString &productCode, const QString &label);
    // The hidden backup beside the bundle: "." + its name + ".vor-update".
    static QString backupPath(const QString &bundle);
};
