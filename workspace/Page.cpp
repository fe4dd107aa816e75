/*
 * Maps the pages to their stored values, window titles and menu entries, and stored values back to
 * pages.
 */
#include "workspace/Page.h"

const QList<Page> &allPages()
{
    // Built on the first call and shared from then on. pageFromRaw searches this list, so a page
    // left out of it could be stored but not read back.
    static const QList<Page> pages{Page::documents, Page::settings, Page::setup};
    return pages;
}

QString rawValue(Page page)
{
    switch (page) {
    case Page::documents:
        return QStringLiteral("documents");
    case Page::settings:
        return QStringLiteral("settings");
    case Page::setup:
        return QStringLiteral("setup");
    }
    return {};
}

std::optional<Page> pageFromRaw(const QString &raw)
{
    // Compares against rawValue, so writing and reading cannot drift apart. The match is
    // case-sensitive: "Settings" gives nullopt.
    for (Page page : allPages()) {
        if (rawValue(page) == raw)
            return page;
    }
    return std::nullopt;
}

QString navigationTitle(Page page)
{
    switch (page) {
    case Page::documents:
        return QStringLiteral("Dokumente");
    case Page::settings:
        return QStringLiteral("Einstellungen");
    case Page::setup:
        return QStringLiteral("Einrichtungsassistent");
    }
    return {};
}

Label menuLabel(Page page)
{
    switch (page) {
    case Page::documents:
        return {QStringLiteral("Dokumente"), QStringLiteral("doc.on.doc")};
    case Page::settings:
        return {QStringLiteral("Einstellungen"), QStringLiteral("slider.horizontal.3")};
    case Page::setup:
        return {QStringLiteral("Einrichtungsassistent …"), QStringLiteral("wand.and.stars")};
    }
    return {};
}
