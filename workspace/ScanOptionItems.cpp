/*
 * Turns scan settings and devices into tagged picker entries and joins three combo boxes to the
 * model. Filling goes from model to pickers, and the user's choice goes back through bindField
 * into the model's settings. The two directions do not feed each other, since filling blocks the
 * picker's signals and binding listens to activated.
 */
#include "workspace/ScanOptionItems.h"

#include "engine/ScanModel.h"

#include <QComboBox>
#include <QCoreApplication>

PickerItem<ScanSettings::Source> sourcePickerItem(ScanSettings::Source source)
{
    QString text;
    // Without a default, a compiler that checks switches can point out an enumerator added later;
    // until it has a case its text stays empty.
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
    // The tag type is itself optional, so an empty selection is compared with the tag directly and
    // equals nullopt, whatever includeOptional says.
    return taggedItem(label, tag, includeOptional);
}

QList<PickerItem<std::optional<ScannerDevice>>> deviceRows(const QList<ScannerDevice> &devices)
{
    QList<PickerItem<std::optional<ScannerDevice>>> rows;
    // This row's empty tag matches an empty selection. Once there are devices the row is gone, and
    // with no device selected no row matches.
    if (devices.isEmpty())
        rows << deviceTaggedRow(QStringLiteral("Kein Scanner"), std::nullopt, true);
    for (const ScannerDevice &device : devices)
        rows << deviceRow(device);
    return rows;
}

void fillScanPickers(QComboBox *source, QComboBox *mode, QComboBox *resolution,
                     const ScanModel &model)
{
    const ScanSettings settings = model.settings();
    const ScannerCapabilities caps = model.capabilities();
    fillPicker(source, pickerItems(caps.sources, sourcePickerItem), settings.source);
    fillPicker(mode, pickerItems(caps.modes, modePickerItem), settings.mode);
    // A setting the device does not offer selects nothing: 600 against 200 and 300 leaves the
    // picker at index -1 and the model unchanged.
    fillPicker(resolution, pickerItems(caps.resolutions, resolutionPickerItem),
               settings.resolution);
}

namespace {
// Writes the tag of the entry the user picks into one field of the settings.
template <typename T> void bindField(QComboBox *picker, ScanModel *model, T ScanSettings::*field)
{
    // activated is sent for the user's choice only, never when the list is refilled.
    QObject::connect(picker, &QComboBox::activated, picker, [picker, model, field](int index) {
        if (const std::optional<T> tag = pickerTag<T>(picker, index)) {
            // Read at the moment of the choice: a copy taken while binding would undo what the
            // other pickers have written since.
            ScanSettings settings = model->settings();
            settings.*field = *tag;
            model->setSettings(settings);
        }
    });
}
} // namespace

void bindScanPickers(QComboBox *source, QComboBox *mode, QComboBox *resolution, ScanModel *model)
{
    bindField(source, model, &ScanSettings::source);
    bindField(mode, model, &ScanSettings::mode);
    bindField(resolution, model, &ScanSettings::resolution);
}
