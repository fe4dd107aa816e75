#pragma once

#include "engine/ScannedPage.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QThreadPool>
#include <QUuid>
#include <memory>

// Small pictures of page images for the thumbnail grid, drawn in the background and kept per
// image: an entry is found by the page's id and its image's cache key, so an unchanged page is
// never drawn twice and a turned page (a new image) gets a new picture. The latest request is
// drawn first, so what scrolled into view last comes first. The drawing has a pool of its own:
// Qt's larger image conversions on the GUI thread run on the global pool and would otherwise
// wait behind a queue of pictures. Lives on the GUI thread.
class ThumbnailCache : public QObject {
    Q_OBJECT

public:
    // Pictures fit inside bound (device pixels), never larger than their image.
    explicit ThumbnailCache(QSize bound, QObject *parent = nullptr);
    ~ThumbnailCache() override;

    QSize bound() const { return m_bound; }

    // The page's picture when it is ready. Otherwise a null image, and the picture is being
    // drawn; ready(page.id) follows when it is there.
    QImage thumbnail(const ScannedPage &page);
    // Whether the page's picture is ready for its present image.
    bool contains(const ScannedPage &page) const;
    // Forgets the pictures of every page not listed.
    void retain(const QSet<QUuid> &pageIDs);
    // Pictures held or being drawn.
    int size() const { return int(m_entries.size()); }

    // The image scaled to fit inside bound (kept as it is when it already fits), averaged over
    // the pixels each output pixel covers, as opaque 32-bit RGB. Null for a null image.
    static QImage render(const QImage &image, QSize bound);

signals:
    void ready(const QUuid &pageID);

private:
    struct Entry {
        qint64 imageKey = 0;
        QImage picture; // null while being drawn
    };
    void deliver(const QUuid &pageID, qint64 imageKey, const QImage &picture);

    QSize m_bound;
    QHash<QUuid, Entry> m_entries;
    QThreadPool m_pool;
    int m_requests = 0;
    // Receives the finished pictures; outlives the cache while drawings are under way.
    std::shared_ptr<QObject> m_receiver;
};
