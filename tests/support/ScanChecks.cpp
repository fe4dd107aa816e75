/*
 * Helpers for scan tests that count the bars on pages, build plain settings and list scan folders.
 */
#include "tests/support/ScanChecks.h"

#include <QDir>

// Counts the changes from light to dark down the middle column, so a bar counts once however thick
// it is, and one touching the top edge counts too.
int countBars(const QImage &page)
{
    int bars = 0;
    bool inBar = false;
    const int x = page.width() / 2;
    for (int y = 0; y < page.height(); ++y) {
        const bool dark = qGray(page.pixel(x, y)) < 100;
        if (dark && !inBar)
            ++bars;
        inBar = dark;
    }
    return bars;
}

QList<int> countBars(const QList<ScannedPage> &pages)
{
    QList<int> out;
    for (const auto &p : pages)
        out.append(countBars(p.image));
    return out;
}

ScanSettings rawScanSettings(ScanSettings::Source source, ScanSettings::Mode mode, int resolution)
{
    ScanSettings s;
    s.source = source;
    s.mode = mode;
    s.resolution = resolution;
    s.autoCrop = false;
    s.skipBlank = false;
    return s;
}

QStringList tempScanFolders()
{
    return QDir(QDir::tempPath()).entryList({"LeafTarn-*"}, QDir::AllEntries | QDir::Hidden);
}
