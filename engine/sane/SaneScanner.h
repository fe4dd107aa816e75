#pragma once

#include "engine/ScannerDriver.h"
#include "engine/ScannerProfile.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sane/sane.h>

// The driver for scanners reached through libsane. Not thread-safe: every call, the
// destructor included, runs on the scanner queue.
class SaneScanner final : public ScannerDriver {
public:
    using ProfileLookup = std::function<std::optional<ScannerProfile>(const ScannerDevice &)>;

    // Devices of these backends are never listed.
    static const QStringList &skippedBackends();

    // The profile lookup defaults to ScannerProfiles::profile.
    explicit SaneScanner(ProfileLookup profileLookup = {});
    ~SaneScanner() override;
    SaneScanner(const SaneScanner &) = delete;
    SaneScanner &operator=(const SaneScanner &) = delete;

    ScannerBackendKind backend() const override { return ScannerBackendKind::sane; }
    QList<ScannerDevice> listDevices() override;
    void open(const ScannerDevice &device) override;
    void close() override;
    ScannerCapabilities caps() override { return m_caps; }
    std::optional<HardwareStatus> hardwareStatus() override;
    void scan(const ScanSettings &settings, const CancelQuery &isCancelled,
              const PageCallback &onPage) override;

    // Points the library at a private SANE folder of the install (lib/leaftarn/sane and
    // resources/sane.d of the bundle), when there is one.
    static void configureEnvironment();
    static void configureEnvironment(const std::optional<QString> &bundleDir);

    // One finished frame as an image; nullopt for a frame with nothing to show. Throws
    // SaneError::unsupportedFormat for frames other than 8- or 16-bit RGB and 1-, 8- or 16-bit
    // gray.
    static std::optional<QImage> makeImage(int format, int bytesPerLine, int pixelsPerLine,
                                           int lines, int depth, QByteArray data);

    // Option access on the open device; each use looks the option up again.
    struct Option {
        SANE_Int index;
        const SANE_Option_Descriptor *descriptor;
    };
    std::optional<Option> findOption(const QString &name) const;
    QStringList stringList(const QString &name) const;
    QList<int> supportedResolutions() const;
    // True when the device took the value.
    bool setString(const QString &name, const QString &value);
    bool setInt(const QString &name, int value);

private:
    void initialize();
    void discoverOptions();
    void applySettings(const ScanSettings &settings);
    void runBatch(const ScanSettings &settings, const CancelQuery &isCancelled,
                  const PageCallback &onPage);
    // The option's value as one word; nullopt when it is missing or cannot be read.
    std::optional<SANE_Word> readWord(const QString &name) const;
    SANE_Status writeWord(const Option &option, SANE_Word word);
    SANE_Status writeBytes(const Option &option, QByteArray value);
    QString scanButtonOption() const;
    QString paperSensorOption() const;

    ProfileLookup m_profileLookup;
    bool m_initialized = false;
    SANE_Handle m_handle = nullptr;
    std::optional<ScannerDevice> m_openDevice;
    std::optional<ScannerProfile> m_profile;
    QMap<ScanSettings::Source, QString> m_sourceNames;
    QMap<ScanSettings::Mode, QString> m_modeNames;
    ScannerCapabilities m_caps;
};
