/*
 * Turns the XML of a scanner's capabilities into plain values for each input source. parse walks
 * the outer level and hands each input-caps element to readInputCaps, which moves the same reader
 * on to that element's end tag. Both compare local element names, so namespace prefixes play no
 * part. Resolutions given singly or as ranges end up in one sorted list. Malformed XML or a
 * different root element gives nullopt rather than a half-filled result.
 */
#include "platform/imagecapture/EsclCapabilities.h"

#include <QXmlStreamReader>
#include <algorithm>

namespace imagecapture {

namespace {

// Resolutions a range stands for: the usual steps that lie on it.
QList<int> rangeResolutions(int min, int max, int step)
{
    // With min 100, max 600 and step 100 this gives 100, 200, 300, 400 and 600: 75 lies below the
    // range, and 150 and 240 miss the steps counted from min.
    static const int usual[] = {75, 100, 150, 200, 240, 300, 400, 600, 1200};
    QList<int> out;
    for (int r : usual) {
        if (r >= min && r <= max && (step <= 1 || (r - min) % step == 0))
            out.append(r);
    }
    // A range that holds none of the usual values, such as 50 to 70, still offers its lower end. A
    // min of 0, as left by a missing or unusable number, adds nothing.
    if (out.isEmpty() && min > 0)
        out.append(min);
    return out;
}

// Returns 0 for text that is no number, is not positive, or reaches 1000000, so callers can treat
// 0 as "not given".
int toInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0 && v < 1000000 ? v : 0;
}

// Reads one input-caps element up to its end tag.
EsclInputCaps readInputCaps(QXmlStreamReader &xml)
{
    EsclInputCaps caps;
    // The caller has already read the opening tag, so the depth starts at 1 and reaches 0 at the
    // matching end tag.
    int depth = 1;
    bool inX = false;
    int rangeMin = 0, rangeMax = 0, rangeStep = 1;
    // Names of the open elements below the input-caps element; the last one owns the text being
    // read.
    QStringList path;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QString n = xml.name().toString();
            path.append(n);
            if (n == "XResolution")
                inX = true;
            else if (n == "ResolutionRange")
                rangeMin = rangeMax = 0, rangeStep = 1;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            const QString n = xml.name().toString();
            if (n == "XResolution")
                inX = false;
            else if (n == "ResolutionRange")
                caps.resolutions += rangeResolutions(rangeMin, rangeMax, rangeStep);
            // The closing tag of the input-caps element itself arrives with an empty path, because
            // its start was read by the caller.
            if (!path.isEmpty())
                path.removeLast();
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            const QString n = path.isEmpty() ? QString() : path.last();
            const QString parent = path.size() > 1 ? path.at(path.size() - 2) : QString();
            const QString text = xml.text().toString().trimmed();
            if (n == "MaxWidth")
                caps.maxWidth = toInt(text);
            else if (n == "MaxHeight")
                caps.maxHeight = toInt(text);
            else if (n == "ColorMode" && !caps.colorModes.contains(text))
                caps.colorModes.append(text);
            else if ((n == "DocumentFormat" || n == "DocumentFormatExt") &&
                     !caps.documentFormats.contains(text))
                caps.documentFormats.append(text);
            else if (n == "XResolution" && parent == "DiscreteResolution" && toInt(text))
                caps.resolutions.append(toInt(text));
            else if (inX && n == "Min")
                rangeMin = toInt(text);
            else if (inX && n == "Max")
                rangeMax = toInt(text);
            else if (inX && n == "Step")
                rangeStep = qMax(1, toInt(text));
        }
    }
    // unique removes only neighbouring duplicates, so the sort must come first: 300, 600, 300
    // becomes 300, 600.
    std::sort(caps.resolutions.begin(), caps.resolutions.end());
    caps.resolutions.erase(std::unique(caps.resolutions.begin(), caps.resolutions.end()),
                           caps.resolutions.end());
    return caps;
}

} // namespace

std::optional<EsclCapabilities> EsclCapabilities::parse(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    EsclCapabilities caps;
    bool root = false;
    QString current;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString n = xml.name().toString();
            if (!root) {
                if (n != "ScannerCapabilities")
                    return std::nullopt;
                root = true;
                continue;
            }
            if (n == "PlatenInputCaps")
                caps.platen = readInputCaps(xml);
            else if (n == "AdfSimplexInputCaps")
                caps.adfSimplex = readInputCaps(xml);
            else if (n == "AdfDuplexInputCaps")
                caps.adfDuplex = readInputCaps(xml);
            else
                current = n;
        } else if (token == QXmlStreamReader::EndElement) {
            // Forgetting the name at each end tag keeps text that follows a closed element from
            // being taken as its value.
            current.clear();
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            if (current == "MakeAndModel")
                caps.makeAndModel = xml.text().toString().trimmed();
            else if (current == "UUID")
                caps.uuid = xml.text().toString().trimmed();
        }
    }
    // atEnd is also true after a parse error, so leaving the loop alone does not prove that the
    // document was complete.
    if (xml.hasError() || !root)
        return std::nullopt;
    // A duplex feeder described by its duplex caps alone still scans single-sided.
    if (!caps.adfSimplex && caps.adfDuplex)
        caps.adfSimplex = caps.adfDuplex;
    return caps;
}

} // namespace imagecapture
