// Reading and rearranging the documents: current document, page lookup, split, merge, move,
// turn, delete, rename.
#include "engine/ScanModel.h"

QList<ScanDocument>::iterator ScanModel::findDocument(const QUuid &documentID)
{
    return std::find_if(m_documents.begin(), m_documents.end(),
                        [&](const ScanDocument &d) { return d.id == documentID; });
}

std::optional<ScanDocument> ScanModel::currentDocument() const
{
    // An unset id, or one that matches no document, falls through to the last document.
    for (const ScanDocument &document : m_documents)
        if (m_currentDocumentID && document.id == *m_currentDocumentID)
            return document;
    if (m_documents.isEmpty())
        return std::nullopt;
    return m_documents.last();
}

QList<ScannedPage> ScanModel::allPages() const
{
    QList<ScannedPage> pages;
    for (const ScanDocument &document : m_documents)
        pages += document.pages;
    return pages;
}

std::optional<std::pair<int, int>> ScanModel::locatePage(const QUuid &pageID) const
{
    // Yields the document's index and the page's index within it, both counted from 0.
    for (int d = 0; d < m_documents.size(); ++d) {
        const QList<ScannedPage> &pages = m_documents.at(d).pages;
        for (int p = 0; p < pages.size(); ++p)
            if (pages.at(p).id == pageID)
                return std::pair{d, p};
    }
    return std::nullopt;
}

void ScanModel::removeAllDocuments()
{
    setDocuments({});
    setSelection({});
    setCurrentDocumentID(std::nullopt);
}

void ScanModel::moveSelectedPage(int delta)
{
    // Moving is defined for exactly one selected page; with none or several nothing happens.
    if (m_selection.size() != 1)
        return;
    const auto found = locatePage(*m_selection.constBegin());
    if (!found)
        return;
    const auto [d, p] = *found;
    QList<ScannedPage> &pages = m_documents[d].pages;
    // A target outside the document is refused, not clamped: page 0 with delta -1 stays. Pages
    // never cross into a neighbouring document.
    const qsizetype target = qsizetype(p) + delta;
    if (target < 0 || target >= pages.size())
        return;
    // This exchanges two pages, which equals a move for a delta of 1 or -1; a larger delta leaves
    // the pages between them in place.
    pages.swapItemsAt(p, target);
    publishDocuments();
}

void ScanModel::splitDocument(const QUuid &pageID)
{
    const auto found = locatePage(pageID);
    // Splitting at the first page would leave the source document empty.
    if (!found || found->second == 0)
        return;
    const auto [d, p] = *found;
    ScanDocument &source = m_documents[d];
    // Tail and date are copied first, because the insertion below can move the list's elements and
    // leave source dangling. Splitting five pages at index 2 keeps two here and puts three into a
    // new document right behind.
    const QList<ScannedPage> tail = source.pages.mid(p);
    const QDateTime createdAt = source.createdAt;
    source.pages.remove(p, tail.size());
    publishDocuments();
    insertDocument(tail, d + 1, createdAt);
}

void ScanModel::splitIntoSinglePages(const QUuid &documentID)
{
    const auto it = findDocument(documentID);
    if (it == m_documents.end() || it->pages.size() < 2)
        return;
    const int index = int(it - m_documents.begin());
    // Copied for the same reason: after the first insertion the iterator is no longer valid.
    const QList<ScannedPage> pages = it->pages;
    const QDateTime createdAt = it->createdAt;
    it->pages.remove(1, pages.size() - 1);
    publishDocuments();
    // The original keeps page 0 and each further page lands k places behind it, so three pages at
    // index 1 become documents 1, 2 and 3 in page order. Equal dates give equal base names, which
    // uniqueFileName tells apart.
    for (int k = 1; k < pages.size(); ++k)
        insertDocument({pages.at(k)}, index + k, createdAt);
}

void ScanModel::mergeWithPrevious(const QUuid &documentID)
{
    const auto it = findDocument(documentID);
    // The first document has no predecessor to merge into.
    if (it == m_documents.end() || it == m_documents.begin())
        return;
    const int index = int(it - m_documents.begin());
    // The earlier document survives with its id, file name, date and number; only its pages grow.
    m_documents[index - 1].pages += m_documents.at(index).pages;
    m_documents.removeAt(index);
    publishDocuments();
    setCurrentDocumentID(m_documents.at(index - 1).id);
}

void ScanModel::removeDocument(const QUuid &documentID)
{
    const auto it = findDocument(documentID);
    if (it == m_documents.end())
        return;
    const int index = int(it - m_documents.begin());
    // The pages leave the selection while the document still exists to list them, so no selected
    // id points at a removed page.
    QSet<QUuid> selection = m_selection;
    for (const ScannedPage &page : std::as_const(it->pages))
        selection.remove(page.id);
    setSelection(selection);
    m_documents.removeAt(index);
    publishDocuments();
    if (m_currentDocumentID != documentID)
        return;
    // After the removal the same index names the following document. With A, B, C open, removing
    // the current B selects C, and removing a current C selects B.
    if (index < m_documents.size())
        setCurrentDocumentID(m_documents.at(index).id);
    else if (!m_documents.isEmpty())
        setCurrentDocumentID(m_documents.last().id);
    else
        setCurrentDocumentID(std::nullopt);
}

void ScanModel::setFileName(const QString &name, const QUuid &documentID)
{
    const auto it = findDocument(documentID);
    // An unchanged name sends no signal; the new one is taken as given, without a check for
    // duplicates.
    if (it == m_documents.end() || it->fileName == name)
        return;
    it->fileName = name;
    publishDocuments();
}

void ScanModel::rotatePages(const QSet<QUuid> &pageIDs)
{
    for (ScanDocument &document : m_documents) {
        for (ScannedPage &page : document.pages) {
            if (!pageIDs.contains(page.id) || page.image.isNull())
                continue;
            // A half turn that keeps the page's compact pixel format.
            QImage turned = page.image.mirrored(true, true);
            // A null result means the turn failed; the page then keeps its old image.
            if (turned.isNull())
                continue;
            page.image = std::move(turned);
            publishDocuments();
        }
    }
}

void ScanModel::deletePages(const QSet<QUuid> &pageIDs)
{
    for (ScanDocument &document : m_documents) {
        const qsizetype removed = document.pages.removeIf(
            [&](const ScannedPage &page) { return pageIDs.contains(page.id); });
        if (removed > 0)
            publishDocuments();
    }
    // Documents are dropped in a second pass, since the loop above is still walking the list. The
    // numbers of the remaining ones do not change.
    if (m_documents.removeIf([](const ScanDocument &d) { return d.pages.isEmpty(); }) > 0)
        publishDocuments();
    setSelection(m_selection - pageIDs);
    // Runs after the empty documents are gone, so it notices when the current one was among them.
    // An unset id stays unset.
    if (m_currentDocumentID && findDocument(*m_currentDocumentID) == m_documents.end()) {
        if (m_documents.isEmpty())
            setCurrentDocumentID(std::nullopt);
        else
            setCurrentDocumentID(m_documents.last().id);
    }
}

void ScanModel::insertDocument(const QList<ScannedPage> &pages, int index,
                               const QDateTime &createdAt)
{
    // An index equal to the size is valid and appends.
    if (index < 0 || index > m_documents.size())
        return;
    ScanDocument document;
    // Placeholder; the loop below gives the real number.
    document.number = 0;
    document.pages = pages;
    document.createdAt = createdAt;
    document.fileName = uniqueFileName(ScanDocument::defaultFileName(createdAt));
    m_documents.insert(index, document);
    // Numbers run on from the document before the insertion point, or from 1 at the front.
    // Inserting at index 1 into documents numbered 3 and 4 gives 3, 4, 5.
    for (qsizetype j = index; j < m_documents.size(); ++j)
        m_documents[j].number = j == 0 ? 1 : m_documents.at(j - 1).number + 1;
    // The list holds at least the document just inserted, so last() is valid.
    m_nextDocumentNumber = m_documents.last().number + 1;
    publishDocuments();
}

QString ScanModel::uniqueFileName(const QString &base) const
{
    QSet<QString> used;
    for (const ScanDocument &document : m_documents)
        used.insert(document.fileName);
    if (!used.contains(base))
        return base;
    // Counting starts at 2, as the bare name stands for the first. With "a" and "a_2" taken the
    // result is "a_3"; the loop ends because the set of used names is finite.
    for (int n = 2;; ++n) {
        const QString candidate = base + "_" + QString::number(n);
        if (!used.contains(candidate))
            return candidate;
    }
}
