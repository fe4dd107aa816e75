/*
 * Shows a form for asking for scanner support, posts it as JSON and swaps it for a thank-you page
 * once the service accepts it. Both pages are built up front in the same column, and one of them
 * is hidden at a time. Edits and device changes run through refresh, which derives the send button
 * and the diagnostics preview from the widgets, so the fields themselves are the form's state.
 * Sending sets a busy flag that blocks a second request until the callback has turned the status
 * into either the thank-you page or an error line.
 */
#include "shell/ScannerRequestView.h"

#include "engine/ScanModel.h"
#include "platform/SymbolIcons.h"
#include "platform/UserDefaults.h"
#include "shell/FeedbackClient.h"
#include "shell/ProminentButton.h"
#include "shell/RoundedPanel.h"
#include "shell/ShellStyle.h"
#include "workspace/TextStyles.h"
#include "workspace/ViewHelpers.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {
// Counted in visible characters after trimming: 200 pass, 201 do not.
constexpr int maxEmailLength = 200;
constexpr int diagnosticsLineLimit = 6;

// Characters as the user sees them, not UTF-16 units.
qsizetype visibleLength(const QString &text)
{
    // The finder starts at position 0 and each call returns the end of the next grapheme, or -1
    // after the last one. An "e" followed by a combining accent is two UTF-16 units but counts as
    // 1; an empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

constexpr auto plainLabel = &ShellStyle::plainLabel;

} // namespace

// These texts serve both as the labels in the combo box and as the "connection" value of the
// request, so rewording one also changes what the service receives.
QString ScannerRequestView::rawValue(Connection connection)
{
    switch (connection) {
    case Connection::usb:
        return QStringLiteral("USB");
    case Connection::network:
        return QStringLiteral("Netzwerk (WLAN/LAN)");
    case Connection::other:
        return QStringLiteral("Anderes / weiß nicht");
    }
    // Reached only by a value outside the enum; it yields a null string.
    return {};
}

std::optional<ScannerRequestView::Connection>
ScannerRequestView::connectionFromRaw(const QString &raw)
{
    // Looks the text up by running rawValue over the three cases, so the two directions cannot
    // drift apart. The comparison is exact, including case.
    for (Connection c : {Connection::usb, Connection::network, Connection::other}) {
        if (rawValue(c) == raw)
            return c;
    }
    return std::nullopt;
}

bool ScannerRequestView::isValidEmail(const QString &email)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")),
        QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = trimmedOfBlanks(email);
    if (visibleLength(trimmed) > maxEmailLength)
        return false;
    return pattern.match(trimmed).hasMatch();
}

ScannerRequestView::ScannerRequestView(ScanModel *model, UserDefaults *defaults,
                                       const ServiceConfiguration &service, QWidget *parent)
    : SheetDialog(sheetWidth, parent), m_model(model), m_defaults(defaults), m_service(service),
      m_timeout(FeedbackClient::defaultTimeout)
{
    setObjectName("scannerRequest");
    setWindowTitle("Scanner wünschen");

    QVBoxLayout *column = this->column();
    m_form = buildForm();
    column->addWidget(m_form);
    m_thankYou = buildThankYou();
    m_thankYou->hide();
    column->addWidget(m_thankYou);

    // The diagnostics preview lists the scanners found, so it has to follow the model while the
    // sheet is open. The first refresh needs the widgets made by buildForm and therefore comes
    // last.
    connect(m_model, &ScanModel::devicesChanged, this, &ScannerRequestView::refresh);
    refresh();
}

QWidget *ScannerRequestView::buildForm()
{
    auto *page = new QWidget(this);
    page->setObjectName("form");
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    column->addWidget(plainLabel("Scanner wünschen", ShellStyle::title2(QFont::DemiBold), page));
    auto *intro = plainLabel(
        "Dein Scanner fehlt oder macht nicht, was er soll? Sag mir, welches Gerät du hast. Ich "
        "melde mich per E-Mail, sobald ich mehr weiß – manchmal brauche ich dafür einen kurzen "
        "Test von dir.",
        ShellStyle::body(), page);
    intro->setWordWrap(true);
    ShellStyle::setSecondary(intro);
    column->addWidget(intro);

    auto *group = new RoundedPanel(8, page);
    group->setObjectName("fields");
    group->setFill([](const QPalette &p) { return ShellStyle::primary(p, 0.03); });
    group->setOutline([](const QPalette &p) { return ShellStyle::secondary(p, 0.25); }, 1);
    auto *form = new QFormLayout(group);
    form->setContentsMargins(12, 10, 12, 10);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    // Appends a labelled line edit as the next row, so the order of the calls is the order of the
    // fields on screen.
    const auto field = [&](const QString &name, const QString &label, const QString &prompt) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(name);
        edit->setPlaceholderText(prompt);
        edit->setFont(ShellStyle::body());
        form->addRow(plainLabel(label, ShellStyle::body(), group), edit);
        return edit;
    };
    m_manufacturer = field("manufacturer", "Hersteller", "z. B. Brother");
    m_deviceModel = field("deviceModel", "Modell", "z. B. ADS-1700W");

    m_connection = new QComboBox(group);
    m_connection->setObjectName("connection");
    m_connection->setFont(ShellStyle::body());
    // The enum value travels as item data. connection() and prefill() use that number, not the
    // label or the position, so the items could be reordered freely.
    for (Connection c : {Connection::usb, Connection::network, Connection::other})
        m_connection->addItem(rawValue(c), int(c));
    form->addRow(plainLabel("Anschluss", ShellStyle::body(), group), m_connection);

    m_email = field("email", "Deine E-Mail", "für unsere Antwort");
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // Set before the signals are connected below, so restoring the address neither writes it back
    // to the defaults nor runs refresh while the send button and the diagnostics label are still
    // null.
    m_email->setText(m_defaults->stringValue(emailKey));

    m_message = new QPlainTextEdit(group);
    m_message->setObjectName("message");
    m_message->setFont(ShellStyle::body());
    m_message->setPlaceholderText("optional: was fehlt oder nicht klappt");
    // Tab moves on to the next field instead of inserting a tab character into the message.
    m_message->setTabChangesFocus(true);
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    form->addRow(plainLabel("Nachricht", ShellStyle::body(), group), m_message);

    m_includeDiagnostics = new QCheckBox("Gefundene Geräte und Systemversion mitschicken", group);
    m_includeDiagnostics->setObjectName("includeDiagnostics");
    m_includeDiagnostics->setFont(ShellStyle::body());
    m_includeDiagnostics->setChecked(true);
    ShellStyle::tintCheckMark(m_includeDiagnostics);
    form->addRow(m_includeDiagnostics);
    column->addWidget(group);

    m_diagnostics = plainLabel({}, ShellStyle::monospacedCaption(), page);
    m_diagnostics->setObjectName("diagnostics");
    m_diagnostics->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ShellStyle::setSecondary(m_diagnostics);
    column->addWidget(m_diagnostics);

    m_errorRow = new QWidget(page);
    m_errorRow->setObjectName("error");
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(6);
    auto *errorIcon = new QLabel(m_errorRow);
    errorIcon->setObjectName("errorIcon");
    errorIcon->setPixmap(
        symbolIcon("exclamationmark.triangle", ShellStyle::red(palette())).pixmap(QSize(14, 14)));
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorText = plainLabel({}, ShellStyle::callout(), m_errorRow);
    m_errorText->setObjectName("errorText");
    m_errorText->setWordWrap(true);
    QPalette red = m_errorText->palette();
    red.setColor(QPalette::WindowText, ShellStyle::red(red));
    m_errorText->setPalette(red);
    errorLayout->addWidget(m_errorText, 1);
    m_errorRow->hide();
    column->addWidget(m_errorRow);

    auto *privacy = plainLabel("Ich verwende deine Angaben nur, um auf diese Anfrage zu antworten.",
                               ShellStyle::caption(), page);
    ShellStyle::setSecondary(privacy);
    column->addWidget(privacy);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton("Abbrechen", page);
    cancel->setObjectName("cancel");
    // Push buttons in a dialog are auto-default and would take over Return when focused. With that
    // turned off on both buttons, Return stays with the send button, the explicit default.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_send = new ProminentButton("Senden", page);
    m_send->setObjectName("send");
    m_send->setAutoDefault(false);
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, &ScannerRequestView::send);
    buttons->addWidget(m_send);
    column->addLayout(buttons);

    const auto changed = [this] { refresh(); };
    connect(m_manufacturer, &QLineEdit::textChanged, this, changed);
    connect(m_deviceModel, &QLineEdit::textChanged, this, changed);
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Stored on every edit, exactly as typed and without the validity test, so the address
        // survives even when the sheet is cancelled.
        m_defaults->setString(emailKey, text);
        refresh();
    });
    connect(m_includeDiagnostics, &QCheckBox::toggled, this, changed);
    // The message is optional and canSend does not look at it, so a change here only adjusts the
    // height.
    connect(m_message, &QPlainTextEdit::textChanged, this, &ScannerRequestView::fitMessageHeight);
    fitMessageHeight();
    return page;
}

QWidget *ScannerRequestView::buildThankYou()
{
    // The page is built without its sentence, which depends on what was entered; showThankYou
    // fills it in. Its button accepts the dialog, whereas the form's cancel button rejects it.
    auto *page = new QWidget(this);
    page->setObjectName("thankYou");
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    auto *icon = new QLabel(page);
    icon->setPixmap(
        symbolIcon("checkmark.circle.fill", accentColor(palette())).pixmap(QSize(20, 20)));
    title->addWidget(icon);
    auto *thanks = plainLabel("Danke!", ShellStyle::title2(QFont::DemiBold), page);
    QPalette accent = thanks->palette();
    accent.setColor(QPalette::WindowText, accentColor(accent));
    thanks->setPalette(accent);
    title->addWidget(thanks);
    title->addStretch(1);
    column->addLayout(title);

    m_thanks = plainLabel({}, ShellStyle::body(), page);
    m_thanks->setObjectName("thanks");
    m_thanks->setWordWrap(true);
    column->addWidget(m_thanks);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new ProminentButton("Schließen", page);
    m_close->setObjectName("close");
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    return page;
}

QString ScannerRequestView::email() const
{
    return m_email->text();
}

QString ScannerRequestView::manufacturer() const
{
    return m_manufacturer->text();
}

QString ScannerRequestView::deviceModel() const
{
    return m_deviceModel->text();
}

ScannerRequestView::Connection ScannerRequestView::connection() const
{
    return Connection(m_connection->currentData().toInt());
}

QString ScannerRequestView::message() const
{
    return m_message->toPlainText();
}

bool ScannerRequestView::includeDiagnostics() const
{
    return m_includeDiagnostics->isChecked();
}

bool ScannerRequestView::isValid() const
{
    return isValidEmail(email());
}

bool ScannerRequestView::canSend() const
{
    // Maker and model must hold something other than blanks. The sending flag is part of the test,
    // so both the button and send() itself refuse while a request is under way.
    return !m_sending && isValid() && !trimmedOfBlanks(manufacturer()).isEmpty() &&
           !trimmedOfBlanks(deviceModel()).isEmpty();
}

void ScannerRequestView::prefill()
{
    const std::optional<ScannerDevice> device = m_model->selectedDevice();
    // Text in either field stops the whole prefill, so nothing typed is overwritten. The fields
    // are checked untrimmed: even a single space counts as input.
    if (!manufacturer().isEmpty() || !deviceModel().isEmpty() || !device)
        return;
    m_manufacturer->setText(device->vendor);
    m_deviceModel->setText(device->model);
    // Any type other than "Netzwerk" is taken as USB; the third choice is left to the user.
    const Connection c = device->type == "Netzwerk" ? Connection::network : Connection::usb;
    m_connection->setCurrentIndex(m_connection->findData(int(c)));
}

QString ScannerRequestView::diagnosticsText() const
{
    QStringList lines{"LeafTarn " + appVersion() + ", " + QSysInfo::prettyProductName()};
    const QList<ScannerDevice> devices = m_model->devices();
    if (devices.isEmpty())
        lines << QStringLiteral("Keine Geräte gefunden");
    // The leading "::" is needed because the class has its own rawValue for connections, which
    // would hide the one for scanner backends.
    for (const ScannerDevice &d : devices)
        lines << ::rawValue(d.backend) + ": " + d.displayName() + " [" + d.name + "] " + d.type;
    return lines.join('\n');
}

QJsonObject ScannerRequestView::requestBody() const
{
    // Address, maker and model go out trimmed, the message as typed. The "diagnostics" member is
    // present even with the box unticked, then as an empty string. When ticked it carries the full
    // text, not the shortened preview that refresh puts on the sheet.
    return {
        {"app", m_service.productCode},
        {"kind", "scanner"},
        {"email", trimmedOfBlanks(email())},
        {"manufacturer", trimmedOfBlanks(manufacturer())},
        {"model", trimmedOfBlanks(deviceModel())},
        {"connection", rawValue(connection())},
        {"message", message()},
        {"diagnostics", includeDiagnostics() ? diagnosticsText() : QString()},
        {"appVersion", appVersion()},
    };
}

void ScannerRequestView::send()
{
    if (!canSend())
        return;
    // Raised before the post, so a further click or Return ends at the canSend test above. An
    // error from an earlier attempt is cleared at the same time.
    setSending(true);
    setError(std::nullopt);
    FeedbackClient::post(
        m_service.serviceUrl("api/feedback"), requestBody(), this,
        [this](std::optional<int> status) {
            // No status means that no HTTP answer was obtained, which is reported as a connection
            // problem. Either way the busy state ends afterwards, so the user can try again after
            // an error.
            if (status)
                handleResponse(*status);
            else
                handleFailure();
            setSending(false);
        },
        m_timeout);
}

void ScannerRequestView::handleResponse(int status)
{
    // Any 2xx status counts as accepted. 400 and 429 have texts that tell the user what to do;
    // everything else, a 302 or 500 for instance, gets the general text with the support address.
    // The fields are left as they are, so a retry needs no retyping.
    if (status >= 200 && status <= 299) {
        showThankYou();
        return;
    }
    if (status == 400)
        setError("Bitte prüf die E-Mail-Adresse und die Angaben zum Gerät.");
    else if (status == 429)
        setError("Zu viele Anfragen – bitte versuch es in ein paar Minuten noch einmal.");
    else
        setError(
            QStringLiteral("Der Server hat die Anfrage nicht angenommen. Schreib mir gern an ") +
            supportAddress + ".");
}

void ScannerRequestView::handleFailure()
{
    // Starting with a QString makes the additions work: the address and the service name are plain
    // character pointers, which cannot be added to each other.
    setError(QStringLiteral("Keine Verbindung zu ") + serviceName + ". Schreib mir gern an " +
             supportAddress + ".");
}

void ScannerRequestView::setSending(bool sending)
{
    // The flag has to change before refresh, which reads it through canSend to enable or disable
    // the button.
    m_sending = sending;
    m_send->setBusy(sending);
    refresh();
}

void ScannerRequestView::setError(const std::optional<QString> &error)
{
    // An empty optional clears the text and hides the row. Since the row takes up space only while
    // visible, the sheet's height is fitted again after each change.
    m_error = error;
    m_errorText->setText(error.value_or(QString()));
    m_errorRow->setVisible(error.has_value());
    fitHeight();
}

void ScannerRequestView::showThankYou()
{
    // From here on showEvent no longer prefills the form. The hidden form keeps its widgets, and
    // the sentence below is read from them.
    m_sent = true;
    m_thanks->setText("Deine Anfrage zum " + manufacturer() + " " + deviceModel() +
                      " ist bei mir angekommen. Ich antworte an " + email() + ".");
    m_form->hide();
    m_thankYou->show();
    // A dialog has one default button: Return now closes.
    m_close->setDefault(true);
    m_close->setFocus();
    fitHeight();
}

void ScannerRequestView::refresh()
{
    m_send->setEnabled(canSend());
    m_diagnostics->setVisible(includeDiagnostics());
    QStringList lines = diagnosticsText().split('\n');
    // With 8 scanners the text has 9 lines, so the preview keeps the version line and 5 scanners
    // and ends the sixth line with " …". With 5 scanners there are exactly 6 lines and nothing is
    // cut.
    if (lines.size() > diagnosticsLineLimit) {
        lines = lines.mid(0, diagnosticsLineLimit);
        lines.last() += QStringLiteral(" …");
    }
    m_diagnostics->setText(lines.join('\n'));
    fitHeight();
}

void ScannerRequestView::fitMessageHeight()
{
    const QFontMetrics metrics(m_message->font());
    // The layout of a plain text edit reports its document height in lines, not pixels, which is
    // why the value is clamped directly and multiplied by the line spacing below. One line still
    // gets the room of 3, five lines get 5, and nine get 6 with a scroll bar.
    const int shown =
        std::clamp(int(m_message->document()->documentLayout()->documentSize().height()), 3, 6);
    // What surrounds the text on top and bottom: document margin and frame, each counted twice,
    // plus the widget's own margins. Without it the last line would be partly covered.
    const int margins = int(2 * m_message->document()->documentMargin()) +
                        2 * m_message->frameWidth() + m_message->contentsMargins().top() +
                        m_message->contentsMargins().bottom();
    m_message->setFixedHeight(shown * metrics.lineSpacing() + margins);
    fitHeight();
}

void ScannerRequestView::showEvent(QShowEvent *event)
{
    // Done on showing rather than in the constructor, so that the device selected at that moment
    // is used. It runs again on later showings until a request has been accepted.
    if (!m_sent)
        prefill();
    SheetDialog::showEvent(event);
}
