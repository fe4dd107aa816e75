#pragma once

#include <QNetworkReply>
#include <QString>

// What a failed request says to the user, German or English by the kit's language.
// cancelledByUser tells a cancel from a time-out, which Qt reports alike.
QString networkErrorText(const QNetworkReply &reply, bool cancelledByUser);
