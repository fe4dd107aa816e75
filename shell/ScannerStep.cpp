/*
 * Mirrors the scan model in a setup page: a search row, a box of devices, a link for requesting a
 * scanner and a status line. Control runs in a circle: buttons only call the model, and the
 * model's signals bring the result back to the methods that redraw the search row and the list.
 * The list is rebuilt as a whole from the model, so no row has to be kept in step with its device.
 */
#include "shell/ScannerStep.h"

#include "engine/ScanModel.h"
#include "platform/SymbolIcons.h"
#include "shell/Box.h"
#include "shell/LinkButton.h"
#include "shell/ProminentButton.h"
#include "shell/Row.h"
#include "shell/ShellStyle.h"
#include "shell/StepHeader.h"
#include "workspace/ActivityIndicator.h"
#include "workspace/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *secondaryText(const QString &text, QWidget *parent)
{
    QLabel *label = ShellStyle::plainLabel(text, ShellStyle::body(), parent);
    ShellStyle::setSecondary(label);
    return label;
}

// "Ausgewählt" with its check mark, in the accent colour; not a control.
QWidget *selectedMark()
{
    // Created without a parent, as is the button that can stand in its place; the row that
    // receives it as trailing content adopts it.
    auto *mark = new QWidget;
    mark->setObjectName("selected");
    auto *row = new QHBoxLayout(mark);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QColor accent = accentColor(mark->palette());
    const QFont font = ShellStyle::body();
    // The icon is as high as the font, so it matches the text beside it.
    const int side = QFontMetrics(font).height();
    auto *icon = new QLabel(mark);
    icon->setPixmap(
        symbolIcon(QStringLiteral("checkmark.circle.fill"), accent).pixmap(QSize(side, side)));
    row->addWidget(icon);
    QLabel *text = ShellStyle::plainLabel(QStringLiteral("Ausgewählt"), font, mark);
    text->setObjectName("selectedText");
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, accent);
    text->setPalette(p);
    row->addWidget(text);
    return mark;
}

} // namespace

ScannerStep::ScannerStep(ScanModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName("scannerStep");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    column->addWidget(
        new StepHeader(QStringLiteral("Scanner suchen"),
                       QStringLiteral("LeafTarn sucht Scanner am USB-Anschluss und im "
                                      "Netzwerk. Der Scanner sollte eingeschaltet "
                                      "und verbunden sein."),
                       this));

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    auto *search = new ProminentButton(QStringLiteral("Erneut suchen"), this);
    search->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), Qt::white));
    search->setObjectName("search");
    search->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, [this] { m_model->refreshDevices(false); });
    m_search = search;
    searchRow->addWidget(m_search);
    m_progress = new ActivityIndicator(this);
    m_progress->setObjectName("progress");
    searchRow->addWidget(m_progress);
    m_searchText = secondaryText({}, this);
    m_searchText->setObjectName("searchText");
    searchRow->addWidget(m_searchText);
    searchRow->addStretch(1);
    column->addLayout(searchRow);

    m_devices = new Box({}, this);
    m_devices->setObjectName("devices");
    column->addWidget(m_devices);

    auto *requestRow = new QHBoxLayout;
    requestRow->setSpacing(6);
    requestRow->addWidget(secondaryText(QStringLiteral("Dein Scanner ist nicht dabei?"), this));
    auto *request = new LinkButton(QStringLiteral("Scanner wünschen …"), this);
    request->setObjectName("requestScanner");
    connect(request, &QPushButton::clicked, this, &ScannerStep::requestScanner);
    requestRow->addWidget(request);
    requestRow->addStretch(1);
    column->addLayout(requestRow);

    m_status = ShellStyle::plainLabel({}, ShellStyle::callout(), this);
    m_status->setObjectName("status");
    ShellStyle::setSecondary(m_status);
    column->addWidget(m_status);
    column->addStretch(1);

    // Each signal redraws what depends on it. A new device list affects both the count in the
    // search row and the rows, while a new selection only moves the mark within the list. The
    // connections come after the widgets are built because the slots use those pointers, which
    // have no initial value.
    connect(m_model, &ScanModel::stateChanged, this, &ScannerStep::refreshSearchRow);
    connect(m_model, &ScanModel::devicesChanged, this, [this] {
        refreshSearchRow();
        refreshDevices();
    });
    connect(m_model, &ScanModel::selectedDeviceChanged, this, &ScannerStep::refreshDevices);
    connect(m_model, &ScanModel::statusMessageChanged, this,
            [this] { m_status->setText(m_model->statusMessage()); });
    // The signals report later changes only, so the model's present state is fetched once here.
    // Otherwise the page would stay blank until something happened.
    refreshSearchRow();
    refreshDevices();
    m_status->setText(m_model->statusMessage());
}

QString ScannerStep::deviceLine(const ScannerDevice &device)
{
    // Devices of the SANE backend are told apart by their device name; for any other backend a
    // fixed text stands in for it.
    const QString source = device.backend == ScannerBackendKind::sane
                               ? device.name
                               : QStringLiteral("Scanner-Dienst des Systems");
    QStringList parts;
    for (const QString &part : {device.type, source}) {
        // Empty parts are dropped so that no separator is left dangling: type "USB" and name "x:1"
        // give "USB · x:1", and without a type just "x:1".
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

QString ScannerStep::countText(qsizetype devices)
{
    if (devices == 0)
        return QStringLiteral("Noch kein Gerät gefunden");
    // Zero has its own wording above, so here 1 is the only count that takes the singular.
    return QString::number(devices) + (devices == 1 ? QStringLiteral(" Gerät") : " Geräte") +
           " gefunden";
}

void ScannerStep::select(const ScannerDevice &device)
{
    // The list is not touched here. The mark moves when the model reports the new selection and
    // refreshDevices runs.
    m_model->setSelectedDevice(device);
}

void ScannerStep::requestScanner()
{
    // Only sets a flag on the model; this step does not open the request form itself.
    m_model->setShowScannerRequest(true);
}

void ScannerStep::refreshSearchRow()
{
    const ScanModel::State state = m_model->state();
    // Searching again is possible only from the idle state, so the button is disabled in any other
    // state, not just during a search. The indicator and its text are narrower and react to the
    // searching state alone.
    m_search->setEnabled(state.isIdle());
    const bool searching = state.kind == ScanModel::State::Kind::searching;
    m_progress->setVisible(searching);
    m_searchText->setText(searching ? QStringLiteral("Suche läuft…")
                                    : countText(m_model->devices().size()));
}

void ScannerStep::refreshDevices()
{
    const QList<ScannerDevice> devices = m_model->devices();
    QList<QWidget *> rows;
    if (devices.isEmpty()) {
        // An empty list still gets one row, a hint without trailing content. It is marked as last
        // so that no divider is drawn under it, and the loop below then adds nothing.
        rows.append(new Row(QStringLiteral("exclamationmark.triangle"),
                            QStringLiteral("Kein Scanner gefunden"),
                            QStringLiteral("Gerät einschalten, Kabel prüfen – bei Netzwerkgeräten "
                                           "kann die Suche einen Moment dauern."),
                            true, nullptr));
        rows.last()->setObjectName("noDevice");
    }
    const std::optional<ScannerDevice> selected = m_model->selectedDevice();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const ScannerDevice &device = devices.at(i);
        QWidget *mark = nullptr;
        // Compared by id because the selection is a separate copy of the device, not a position in
        // this list. If nothing is selected, or the selected device is not among those found,
        // every row offers the button.
        if (selected && selected->id() == device.id()) {
            mark = selectedMark();
        } else {
            auto *choose = new QPushButton(QStringLiteral("Auswählen"));
            choose->setObjectName("choose");
            choose->setAutoDefault(false);
            // The device is captured by value: the list it comes from is local and gone by the
            // time the button is clicked.
            connect(choose, &QPushButton::clicked, this, [this, device] { select(device); });
            mark = choose;
        }
        // With three devices the row at index 2 is the last and goes without a divider.
        auto *row = new Row(QStringLiteral("scanner"), device.displayName(), deviceLine(device),
                            i == devices.size() - 1, mark);
        row->setObjectName("device:" + device.id());
        rows.append(row);
    }
    // The rows were made without a parent and are handed over together, in the model's order.
    m_devices->setContent(rows);
}
