#pragma once

#include "engine/ScanSettings.h"
#include "engine/ScannedPage.h"

#include <QImage>
#include <QList>
#include <functional>
#include <utility>

// The bookkeeping of one scan run on the scanner queue: counts the pages handed over and the
// documents they went into and, with blank separator sheets on, groups the pages into sheets,
// drops separator sheets and marks the page that starts the next document.
class ScanRun {
public:
    using BlankTest = std::function<bool(const QImage &)>;
    // A page for the workspace, whether it starts a new document, and the run's page count.
    using Hand = std::function<void(const ScannedPage &page, bool newDocument, int count)>;

    ScanRun(const ScanSettings &userSettings, BlankTest isBlank, Hand hand);

    const ScanSettings &userSettings() const { return m_user; }
    // With separators on the model tests blank pages itself, so the driver keeps them.
    ScanSettings driverSettings() const;

    // The driver's page callback.
    void handleScannedPage(const ScannedPage &page);
    // After the driver returned normally: the last, maybe incomplete sheet.
    void finish();

    int pages() const { return m_pages; }
    int documents() const { return m_documents; }

private:
    using Emitted = QList<std::pair<ScannedPage, bool>>;
    Emitted bufferSheetPage(const ScannedPage &page);
    Emitted flushSheet();
    void handOver(const Emitted &emitted);

    const ScanSettings m_user;
    const BlankTest m_isBlank;
    const Hand m_hand;
    const int m_sidesPerSheet;
    const bool m_keepBlank;
    QList<std::pair<ScannedPage, bool>> m_buffer; // page, blank
    bool m_newDocumentMark = false;
    int m_pages = 0;
    int m_documents = 0;
};
