#pragma once

#include "platform/DesktopActions.h"

#include <QList>
#include <QUrl>

// Desktop actions that only note what they were asked to do, so tests launch nothing.
class RecordingDesktopActions : public DesktopActions {
public:
    void open(const QUrl &url) override { opened.append(url); }
    void reveal(const QUrl &item) override { revealed.append(item); }

    QList<QUrl> opened;
    QList<QUrl> revealed;
};
