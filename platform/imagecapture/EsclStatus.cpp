/*
 * Reads the scanner's state and its feeder state from a ScannerStatus document. It tracks the
 * element depth to tell the scanner's own values from those of its jobs, and rejects malformed XML
 * or another root element.
 */
#include "platform/imagecapture/EsclStatus.h"

#include <QXmlStreamReader>

namespace imagecapture {

std::optional<EsclStatus> EsclStatus::parse(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    EsclStatus status;
    bool root = false;
    int depth = 0;
    QString current;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The root counts as 1, so its direct children are at 2; a State nested inside a job
            // entry lies deeper and is ignored.
            ++depth;
            if (!root) {
                if (xml.name() != QLatin1String("ScannerStatus"))
                    return std::nullopt;
                root = true;
            }
            // Only the scanner's own state; the jobs below it have states too.
            current = depth == 2 ? xml.name().toString() : QString();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            current.clear();
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            if (current == "State")
                status.state = xml.text().toString().trimmed();
            else if (current == "AdfState")
                status.adfState = xml.text().toString().trimmed();
        }
    }
    // Values read before a parse error are discarded too, so a cut-off answer does not pass as a
    // status.
    if (xml.hasError() || !root)
        return std::nullopt;
    return status;
}

} // namespace imagecapture
