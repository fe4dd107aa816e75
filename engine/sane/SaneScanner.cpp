/*
 * Drives a scanner through libsane, from starting the library to handing over finished page
 * images. Listing and opening start the library on first use; opening replaces the current handle,
 * looks up the device's profile and turns its option descriptors into name maps and capabilities.
 * A scan needs that handle: it writes the settings, then loops over starting a frame, collecting
 * its bytes, building an image and passing it to the callback. Handle, profile, name maps and
 * capabilities describe one open device and are reset together on close.
 */
#include "engine/sane/SaneScanner.h"

#include "engine/PageImaging.h"
#include "engine/ScannerProfiles.h"
#include "engine/sane/SaneError.h"
#include "engine/sane/SaneOptions.h"
#include "platform/AppBundle.h"
#include "platform/ProcessEnvironment.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Also passed to sane_read as the maximum length, so it must fit in a SANE_Int.
constexpr qsizetype readBufferSize = 256 * 1024;
// Largest byte store reserved ahead from the frame's announced size.
constexpr qsizetype maxReserve = qsizetype(256) * 1024 * 1024;

// Cleanup function for the QImage built in makeImage; the pointer must be the QByteArray allocated
// there with new.
void releaseFrame(void *bytes)
{
    delete static_cast<QByteArray *>(bytes);
}

} // namespace

const QStringList &SaneScanner::skippedBackends()
{
    static const QStringList names{"escl", "airscan", "net", "test"};
    return names;
}

SaneScanner::SaneScanner(ProfileLookup profileLookup)
    : m_profileLookup(profileLookup ? std::move(profileLookup)
                                    : ProfileLookup(ScannerProfiles::profile))
{
}

// The handle must be closed before sane_exit, after which no other SANE call is allowed until a
// new sane_init.
SaneScanner::~SaneScanner()
{
    close();
    if (m_initialized) {
        sane_exit();
        m_initialized = false;
    }
}

void SaneScanner::configureEnvironment()
{
    configureEnvironment(AppBundle::bundleDir());
}

// Leaves the environment alone when there is no bundle or no private SANE folder in it, so the
// system's own setup applies. The configuration folder is set only if the resources folder exists.
void SaneScanner::configureEnvironment(const std::optional<QString> &bundleDir)
{
    if (!bundleDir)
        return;
    const QString saneDir = *bundleDir + "/lib/leaftarn/sane";
    if (!QFileInfo::exists(saneDir))
        return;
    ProcessEnvironment::set("DYLD_LIBRARY_PATH", saneDir);
    ProcessEnvironment::set("LD_LIBRARY_PATH", saneDir);
    const QString resources = *bundleDir + "/resources";
    if (QFileInfo(resources).isDir())
        ProcessEnvironment::set("SANE_CONFIG_DIR", resources + "/sane.d");
}

void SaneScanner::initialize()
{
    // Set only after success, so a failed start is tried again on the next call.
    if (m_initialized)
        return;
    // Must come before sane_init, so that the library finds the variables in place when it starts.
    configureEnvironment();
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD)
        throw SaneError::status(status, "sane_init");
    m_initialized = true;
}

QList<ScannerDevice> SaneScanner::listDevices()
{
    initialize();
    const SANE_Device **list = nullptr;
    // SANE_TRUE asks for directly attached devices only. The returned array belongs to the library
    // and is ended by a null pointer, hence the copies into QString.
    SANE_Status status = sane_get_devices(&list, SANE_TRUE);
    if (status == SANE_STATUS_GOOD && !list)
        status = SANE_STATUS_INVAL;
    if (status != SANE_STATUS_GOOD)
        throw SaneError::status(status, "sane_get_devices");
    const auto text = [](SANE_String_Const s) { return QString::fromUtf8(s ? s : ""); };
    QList<ScannerDevice> devices;
    for (const SANE_Device **entry = list; *entry; ++entry) {
        const QString name = text((*entry)->name);
        // The backend is the part of the name before the first colon: "net:host:device" gives
        // "net" and is skipped. A name without a colon is compared whole.
        const QStringList pieces = name.split(':', Qt::SkipEmptyParts);
        const QString backendName = pieces.isEmpty() ? QString() : pieces.first();
        if (skippedBackends().contains(backendName))
            continue;
        devices.append({ScannerBackendKind::sane, name, text((*entry)->vendor),
                        text((*entry)->model), text((*entry)->type)});
    }
    return devices;
}

// Reopening the device that is already open keeps the handle and the discovered options. Otherwise
// the old device is closed first, so when sane_open fails no device is open afterwards.
void SaneScanner::open(const ScannerDevice &device)
{
    initialize();
    if (m_handle && m_openDevice && m_openDevice->name == device.name)
        return;
    close();
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(device.name.toUtf8().constData(), &handle);
    if (status == SANE_STATUS_GOOD && !handle)
        status = SANE_STATUS_INVAL;
    if (status != SANE_STATUS_GOOD)
        throw SaneError::status(status, "sane_open(" + device.name + ")");
    m_handle = handle;
    m_openDevice = device;
    m_profile = m_profileLookup(device);
    // Needs both the handle and the profile, since the profile can rename the button and sensor
    // options.
    discoverOptions();
}

// May be called with nothing open; it then only resets the state. An operation still pending is
// cancelled before the handle goes, and option descriptors obtained from the handle must not be
// used afterwards.
void SaneScanner::close()
{
    if (m_handle) {
        sane_cancel(m_handle);
        sane_close(m_handle);
    }
    m_handle = nullptr;
    m_openDevice.reset();
    m_profile.reset();
    m_sourceNames.clear();
    m_modeNames.clear();
    m_caps = ScannerCapabilities();
}

std::optional<SaneScanner::Option> SaneScanner::findOption(const QString &name) const
{
    if (!m_handle)
        return std::nullopt;
    // Option 0 holds the number of options, itself included, so a count below 2 means there is
    // nothing to search.
    SANE_Word count[4] = {};
    if (sane_control_option(m_handle, 0, SANE_ACTION_GET_VALUE, count, nullptr) !=
            SANE_STATUS_GOOD ||
        count[0] < 2)
        return std::nullopt;
    const QByteArray wanted = name.toUtf8();
    for (SANE_Int i = 1; i < count[0]; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, i);
        // Entries without a name, such as group headings, cannot be matched.
        if (!d || !d->name || !*d->name)
            continue;
        if (wanted == d->name)
            return Option{i, d};
    }
    return std::nullopt;
}

QStringList SaneScanner::stringList(const QString &name) const
{
    const auto option = findOption(name);
    return option ? SaneOptions::stringList(*option->descriptor) : QStringList();
}

QList<int> SaneScanner::supportedResolutions() const
{
    const auto option = findOption("resolution");
    return option ? SaneOptions::resolutions(*option->descriptor) : QList<int>();
}

// Takes the value as its own copy because the library gets a writable pointer and may change the
// bytes. Values shorter than the option, or than one word, are padded with zeros.
SANE_Status SaneScanner::writeBytes(const Option &option, QByteArray value)
{
    // The backend reads as many bytes as the option is long.
    const qsizetype size = std::max<qsizetype>(option.descriptor->size, sizeof(SANE_Word));
    if (value.size() < size)
        value.append(QByteArray(size - value.size(), '\0'));
    return sane_control_option(m_handle, option.index, SANE_ACTION_SET_VALUE, value.data(),
                               nullptr);
}

SANE_Status SaneScanner::writeWord(const Option &option, SANE_Word word)
{
    // The word is copied in the host's byte order, as libsane expects it in memory; for a longer
    // option writeBytes fills the remaining words with zero.
    QByteArray bytes(sizeof word, '\0');
    std::memcpy(bytes.data(), &word, sizeof word);
    return writeBytes(option, std::move(bytes));
}

bool SaneScanner::setString(const QString &name, const QString &value)
{
    const auto option = findOption(name);
    if (!option)
        return false;
    return writeBytes(*option, SaneOptions::stringValue(value, option->descriptor->size)) ==
           SANE_STATUS_GOOD;
}

// Takes whole units, whatever the option's type: wordValue does the shift for a fixed option. A
// missing option and a value that does not fit both give false without a write.
bool SaneScanner::setInt(const QString &name, int value)
{
    const auto option = findOption(name);
    if (!option)
        return false;
    const auto word = SaneOptions::wordValue(value, option->descriptor->type);
    if (!word)
        return false;
    return writeWord(*option, *word) == SANE_STATUS_GOOD;
}

// Returns the first word unconverted, so for a fixed option the result is still in 16.16.
std::optional<SANE_Word> SaneScanner::readWord(const QString &name) const
{
    const auto option = findOption(name);
    if (!option)
        return std::nullopt;
    // Room for the whole value, however long the option is.
    QByteArray value(std::max<qsizetype>(option->descriptor->size, sizeof(SANE_Word)), '\0');
    if (sane_control_option(m_handle, option->index, SANE_ACTION_GET_VALUE, value.data(),
                            nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    SANE_Word word = 0;
    std::memcpy(&word, value.constData(), sizeof word);
    return word;
}

// A non-empty name in the profile wins over the usual one; discovery and polling both ask here, so
// they agree on the option.
QString SaneScanner::scanButtonOption() const
{
    if (m_profile && m_profile->scanButton && !m_profile->scanButton->isEmpty())
        return *m_profile->scanButton;
    return "scan";
}

QString SaneScanner::paperSensorOption() const
{
    if (m_profile && m_profile->paperSensor && !m_profile->paperSensor->isEmpty())
        return *m_profile->paperSensor;
    return "page-loaded";
}

void SaneScanner::discoverOptions()
{
    using Source = ScanSettings::Source;
    using Mode = ScanSettings::Mode;
    m_sourceNames = SaneOptions::sourceNames(stringList("source"));
    m_modeNames = SaneOptions::modeNames(stringList("mode"));
    ScannerCapabilities caps;
    caps.sources = SaneOptions::offeredSources(m_sourceNames);
    caps.modes = SaneOptions::offeredModes(m_modeNames);
    caps.resolutions = supportedResolutions();
    // A device that reports nothing usable still gets one choice of each kind. These fallbacks do
    // not enter the name maps, so applySettings writes no source or mode for them. Falling back to
    // flatbed also makes a run stop after one page.
    if (caps.sources.isEmpty())
        caps.sources = {Source::flatbed};
    if (caps.modes.isEmpty())
        caps.modes = {Mode::color};
    if (caps.resolutions.isEmpty())
        caps.resolutions = {300};
    caps.hasScanButton = findOption(scanButtonOption()).has_value();
    caps.hasPaperSensor = findOption(paperSensorOption()).has_value();
    m_caps = caps;
}

// Write results are ignored, so an option the device lacks or refuses does not stop the scan. The
// profile's options follow the general ones; an entry naming the same option therefore overrides
// source, mode or resolution.
void SaneScanner::applySettings(const ScanSettings &settings)
{
    if (m_sourceNames.contains(settings.source))
        setString("source", m_sourceNames.value(settings.source));
    if (m_modeNames.contains(settings.mode))
        setString("mode", m_modeNames.value(settings.mode));
    setInt("resolution", settings.resolution);
    if (!m_profile)
        return;
    if (m_profile->options) {
        for (const auto &[name, value] : *m_profile->options) {
            const auto option = findOption(name);
            if (!option)
                continue;
            if (const bool *b = std::get_if<bool>(&value)) {
                // Booleans go out as a plain 0 or 1, without the shift a fixed option would get.
                writeWord(*option, *b ? 1 : 0);
            } else if (const int *i = std::get_if<int>(&value)) {
                if (const auto word = SaneOptions::wordValue(*i, option->descriptor->type))
                    writeWord(*option, *word);
            } else {
                writeBytes(*option, SaneOptions::stringValue(std::get<QString>(value),
                                                             option->descriptor->size));
            }
        }
    }
    // Written in both cases, so that the choice of an earlier scan does not linger in the device.
    if (const auto &skip = m_profile->blankSkip)
        setInt(skip->option, settings.skipBlank ? skip->on : skip->off);
    // Applies to feeder sources only. The height limit is followed by the scan area's top at 0 and
    // its bottom at the same height, giving a page from 0 to the limit.
    if (m_profile->maxPageHeightMM && settings.source != ScanSettings::Source::flatbed) {
        const int height = *m_profile->maxPageHeightMM;
        setInt("page-height", height);
        setInt("tl-y", 0);
        setInt("br-y", height);
    }
}

std::optional<HardwareStatus> SaneScanner::hardwareStatus()
{
    if (!m_handle || !(m_caps.hasScanButton || m_caps.hasPaperSensor))
        return std::nullopt;
    HardwareStatus status;
    // An option that is missing or unreadable gives nullopt, which is unequal to 1 and so counts
    // as false. A device with only one of the two options still yields a status.
    status.scanButton = readWord(scanButtonOption()) == 1;
    status.pageLoaded = readWord(paperSensorOption()) == 1;
    return status;
}

// Settings are written before the first cancel test, so even a run cancelled at once has changed
// the device's options. Exceptions thrown by the page callback also pass through the cancel below.
void SaneScanner::scan(const ScanSettings &settings, const CancelQuery &isCancelled,
                       const PageCallback &onPage)
{
    if (!m_handle)
        throw SaneError::noDevice();
    applySettings(settings);
    if (isCancelled()) {
        sane_cancel(m_handle);
        return;
    }
    try {
        runBatch(settings, isCancelled, onPage);
    } catch (...) {
        // The next run must not go on with a half-read frame.
        sane_cancel(m_handle);
        throw;
    }
}

void SaneScanner::runBatch(const ScanSettings &settings, const CancelQuery &isCancelled,
                           const PageCallback &onPage)
{
    // The software test steps in only if the profile names no device option for it; otherwise
    // applySettings has handed the job to the device.
    const bool softwareBlankSkip = settings.skipBlank && !(m_profile && m_profile->blankSkip);
    QByteArray buffer(readBufferSize, '\0');
    for (;;) {
        SANE_Status status = sane_start(m_handle);
        // An empty feeder is the normal end of a batch, so even a run without a single page ends
        // without an error.
        if (status == SANE_STATUS_NO_DOCS) {
            sane_cancel(m_handle);
            return;
        }
        if (status != SANE_STATUS_GOOD)
            throw SaneError::status(status, "sane_start");
        SANE_Parameters p{};
        // Asked for after sane_start, because before it the library's figures are only an
        // estimate.
        status = sane_get_parameters(m_handle, &p);
        if (status != SANE_STATUS_GOOD)
            throw SaneError::status(status, "sane_get_parameters");

        QByteArray page;
        // Just a hint to save reallocations; lines may be -1 when the length is unknown. An A4
        // colour page at 300 dpi with 7440 bytes per line and 3508 lines reserves 26,099,520
        // bytes.
        if (p.lines > 0 && p.bytes_per_line > 0)
            page.reserve(std::min(qsizetype(p.lines) * p.bytes_per_line, maxReserve));
        for (;;) {
            // Tested before each block, so a cancel waits for one sane_read at most; the partly
            // read page is dropped.
            if (isCancelled()) {
                sane_cancel(m_handle);
                return;
            }
            SANE_Int length = 0;
            status = sane_read(m_handle, reinterpret_cast<SANE_Byte *>(buffer.data()),
                               SANE_Int(buffer.size()), &length);
            // Ends this frame only. The outer loop goes on to the next sheet without a sane_cancel
            // in between, which would end the batch.
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                throw SaneError::status(status, "sane_read");
            if (length > 0)
                page.append(buffer.constData(), std::min<qsizetype>(length, buffer.size()));
        }

        if (!page.isEmpty()) {
            std::optional<QImage> image = makeImage(p.format, p.bytes_per_line, p.pixels_per_line,
                                                    p.lines, p.depth, std::move(page));
            if (image) {
                // When autoCrop returns nothing, the full image is kept. The blank test that
                // follows sees the cropped image.
                if (settings.autoCrop) {
                    if (auto cropped = autoCrop(*image))
                        image = std::move(*cropped);
                }
                if (!(softwareBlankSkip && isBlankPage(*image)))
                    onPage(ScannedPage(std::move(*image), settings.resolution,
                                       QDateTime::currentDateTime()));
            }
        }
        // A flatbed has no empty-feeder status to end the loop, so without this the same sheet
        // would be scanned again and again.
        if (settings.source == ScanSettings::Source::flatbed || isCancelled()) {
            sane_cancel(m_handle);
            return;
        }
    }
}

std::optional<QImage> SaneScanner::makeImage(int format, int bytesPerLine, int pixelsPerLine,
                                             int lines, int depth, QByteArray data)
{
    if (bytesPerLine < 1 || pixelsPerLine < 1)
        return std::nullopt;
    // Only whole lines that were actually read.
    const qsizetype readLines =
        std::min<qsizetype>(data.size() / bytesPerLine, std::numeric_limits<int>::max());
    // Without an announced height the data decides: 2500 bytes at 1000 per line give 2 lines. An
    // announced 3 is also cut to 2, so the image never reaches past the data.
    lines = lines < 1 ? int(readLines) : int(std::min<qsizetype>(lines, readLines));
    if (lines < 1)
        return std::nullopt;

    // 16-bit samples are reduced to 8 bits further down, so the format is chosen as if they had
    // arrived that way.
    const int sampleDepth = depth == 16 ? 8 : depth;
    QImage::Format imageFormat;
    qsizetype rowNeeded;
    if (format == SANE_FRAME_RGB && sampleDepth == 8) {
        imageFormat = QImage::Format_RGB888;
        rowNeeded = qsizetype(pixelsPerLine) * 3;
    } else if (format == SANE_FRAME_GRAY && sampleDepth == 8) {
        imageFormat = QImage::Format_Grayscale8;
        rowNeeded = pixelsPerLine;
    } else if (format == SANE_FRAME_GRAY && sampleDepth == 1) {
        imageFormat = QImage::Format_Mono;
        // Eight pixels share a byte, rounded up: 2481 pixels need 311 bytes.
        rowNeeded = (qsizetype(pixelsPerLine) + 7) / 8;
    } else {
        throw SaneError::unsupportedFormat(
            QString("Frame %1, %2 Bit").arg(format).arg(sampleDepth));
    }

    int rowBytes = bytesPerLine;
    if (depth == 16) {
        // The high byte of each sample in the host's byte order.
        rowBytes = bytesPerLine / 2;
        // On a little-endian host the high byte is the second of the pair: the sample 0x12AB is
        // stored as AB 12, and index 1 picks 0x12.
        const int high = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0;
        QByteArray reduced(qsizetype(rowBytes) * lines, Qt::Uninitialized);
        const char *in = data.constData();
        char *out = reduced.data();
        for (int y = 0; y < lines; ++y) {
            const char *row = in + qsizetype(y) * bytesPerLine;
            char *target = out + qsizetype(y) * rowBytes;
            for (int i = 0; i < rowBytes; ++i)
                target[i] = row[2 * i + high];
        }
        data = std::move(reduced);
    }
    // Rows may be longer than needed, as padding is passed on through the stride. Shorter ones
    // would have the image read beyond its row.
    if (rowBytes < rowNeeded)
        return std::nullopt;
    if (imageFormat == QImage::Format_Mono) {
        // SANE marks black with 1, the image with colour 0.
        char *bytes = data.data();
        const qsizetype used = qsizetype(rowBytes) * lines;
        for (qsizetype i = 0; i < used; ++i)
            bytes[i] = char(~uchar(bytes[i]));
    }

    // The image uses these bytes without copying them, so they live on the heap until the last
    // QImage sharing them calls releaseFrame. Changes to the data must be done before this point.
    auto *holder = new QByteArray(std::move(data));
    QImage image(reinterpret_cast<uchar *>(holder->data()), pixelsPerLine, lines, rowBytes,
                 imageFormat, releaseFrame, holder);
    if (image.isNull()) {
        // A null image has not taken over the buffer and will not call the cleanup function.
        delete holder;
        return std::nullopt;
    }
    if (imageFormat == QImage::Format_Mono)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image;
}
