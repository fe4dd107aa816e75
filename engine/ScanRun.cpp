/*
 * Turns the driver's pages into counted pages with a new-document mark. With separators off each
 * page is handed on at once; with them on, sides wait in a buffer until their sheet is full, and a
 * sheet blank on all sides only sets the mark for the next page. finish must follow the last page,
 * or sides still in the buffer would be lost.
 */
#include "engine/ScanRun.h"

ScanRun::ScanRun(const ScanSettings &userSettings, BlankTest isBlank, Hand hand)
    : m_user(userSettings), m_isBlank(std::move(isBlank)), m_hand(std::move(hand)),
      m_sidesPerSheet(userSettings.source == ScanSettings::Source::duplex ? 2 : 1),
      m_keepBlank(!userSettings.skipBlank)
{
}

ScanSettings ScanRun::driverSettings() const
{
    ScanSettings settings = m_user;
    // If the driver dropped blank sides, separator sheets would go unseen and fronts would be
    // paired with the wrong backs.
    if (settings.blankSeparates)
        settings.skipBlank = false;
    return settings;
}

void ScanRun::handleScannedPage(const ScannedPage &page)
{
    if (!m_user.blankSeparates)
        handOver({{page, false}});
    else
        handOver(bufferSheetPage(page));
}

void ScanRun::finish()
{
    if (m_user.blankSeparates)
        handOver(flushSheet());
}

void ScanRun::handOver(const Emitted &emitted)
{
    for (const auto &[page, newDocument] : emitted) {
        // The first page opens a document even without a mark; with one, it still counts once.
        if (m_pages == 0 || newDocument)
            ++m_documents;
        ++m_pages;
        m_hand(page, newDocument, m_pages);
    }
}

ScanRun::Emitted ScanRun::bufferSheetPage(const ScannedPage &page)
{
    m_buffer.append({page, m_isBlank(page.image)});
    if (m_buffer.size() < m_sidesPerSheet)
        return {};
    return flushSheet();
}

ScanRun::Emitted ScanRun::flushSheet()
{
    if (m_buffer.isEmpty())
        return {};
    const bool separator = std::all_of(m_buffer.cbegin(), m_buffer.cend(),
                                       [](const auto &side) { return side.second; });
    Emitted emitted;
    if (separator) {
        m_newDocumentMark = true;
    } else {
        for (const auto &[page, blank] : std::as_const(m_buffer)) {
            // The mark is not cleared here, so it passes from a skipped blank front to the written
            // back.
            if (blank && !m_keepBlank)
                continue;
            emitted.append({page, m_newDocumentMark});
            m_newDocumentMark = false;
        }
    }
    m_buffer.clear();
    return emitted;
}
