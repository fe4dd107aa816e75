#include "workspace/ScanOptionItems.h"

#include <QCoreApplication>

PickerItem<ScanSettings::Source> sourcePickerItem(ScanSettings::Source source)
{
    QString text;
    switch (source) {
    case ScanSettings::Source::duplex:
        text = QStringLiteral("Beidseitig");
        break;
    case ScanSettings::Source::front:
        text = QStringLiteral("Vorderseite");
        break;
    case ScanSettings::Source::back:
        text = QStringLiteral("Rückseite");
        break;
    case ScanSettings::Source::flatbed:
        text = QStringLiteral("Flachbett");
        break;
    }
    return taggedItem(text, source, true);
}

PickerItem<ScanSettings::Mode> modePickerItem(ScanSettings::Mode mode)
{
    QString text;
    switch (mode) {
    case ScanSettings::Mode::color:
        text = QStringLiteral("Farbe");
        break;
    case ScanSettings::Mode::gray:
        text = QStringLiteral("Graustufen");
        break;
    case ScanSettings::Mode::lineart:
        text = QStringLiteral("Schwarz/Weiß");
        break;
    }
    return taggedItem(text, mode, true);
}

PickerItem<int> resolutionPickerItem(int dpi)
{
    // Plain digits: no grouping, whatever the locale.
    const QString text =
        QCoreApplication::translate("LeafTarn", "%1 dpi").arg(QString::number(dpi));
    return taggedItem(text, dpi, true);
}

PickerItem<std::optional<ScannerDevice>> deviceRow(const ScannerDevice &device)
{
    return deviceTaggedRow(device.displayName(), device, true);
}

PickerItem<std::optional<ScannerDevice>>
deviceTaggedRow(const QString &label, const std::optional<ScannerDevice> &tag, bool includeOptional)
{
    return taggedItem(label, tag, includeOptional);
}

QList<PickerItem<std::optional<ScannerDevice>>> deviceRows(const QList<ScannerDevice> &devices)
{
    QList<PickerItem<std::optional<ScannerDevice>>> rows;
    if (devices.isEmpty())
        rows << deviceTaggedRow(QStringLiteral("Kein Scanner"), std::nullopt, true);
    for (const ScannerDevice &device : devices)
        rows << deviceRow(device);
    return rows;
}
