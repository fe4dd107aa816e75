#pragma once

#include "engine/ScannerDevice.h"
#include "kit/ServiceConfiguration.h"

#include "shell/SheetDialog.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ProminentButton;
class ScanModel;
class UserDefaults;

// The form that asks the maker's service to support a scanner. The e-mail address is kept
// under "request.email"; everything else lives as long as the sheet.
class ScannerRequestView : public SheetDialog {
    Q_OBJECT
public:
    enum class Connection { usb, network, other };
    static QString rawValue(Connection connection);
    static std::optional<Connection> connectionFromRaw(const QString &raw);

    // model and defaults must outlive the view. The request goes to "api/feedback" below the
    // service's base address.
    ScannerRequestView(ScanModel *model, UserDefaults *defaults,
                       const ServiceConfiguration &service, QWidget *parent = nullptr);

    static constexpr auto emailKey = "request.email";
    static constexpr int sheetWidth = 480;
    static constexpr auto supportAddress = "hilfe@leaftarn.de";
    static constexpr auto serviceName = "dienste.leaftarn.de";

    // The e-mail test on an address as typed.
    static bool isValidEmail(const QString &email);

    QString email() const;
    QString manufacturer() const;
    QString deviceModel() const;
    Connection connection() const;
    QString message() const;
    bool includeDiagnostics() const;
    bool isSending() const { return m_sending; }
    std::optional<QString> error() const { return m_error; }
    bool isSent() const { return m_sent; }

    bool isValid() const;
    bool canSend() const;
    // Takes maker, model and connection from the selected device when maker and model are
    // both empty.
    void prefill();

    // The version, the system and the scanners found, one per line.
    QString diagnosticsText() const;
    // The nine members of the request as the form holds them now.
    QJsonObject requestBody() const;
    // Posts the request; the outcome lands in sent or error.
    void send();

    // How long the request may wait with nothing arriving.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void handleResponse(int status);
    void handleFailure();
    void setSending(bool sending);
    void setError(const std::optional<QString> &error);
    void showThankYou();
    void refresh();
    void fitMessageHeight();
    QWidget *buildForm();
    QWidget *buildThankYou();

    ScanModel *m_model;
    UserDefaults *m_defaults;
    ServiceConfiguration m_service;
    std::chrono::milliseconds m_timeout;
    bool m_sending = false;
    std::optional<QString> m_error;
    bool m_sent = false;

    QWidget *m_form = nullptr;
    QWidget *m_thankYou = nullptr;
    ProminentButton *m_close = nullptr;
    QLineEdit *m_manufacturer = nullptr;
    QLineEdit *m_deviceModel = nullptr;
    QComboBox *m_connection = nullptr;
    QLineEdit *m_email = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QCheckBox *m_includeDiagnostics = nullptr;
    QLabel *m_diagnostics = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorText = nullptr;
    ProminentButton *m_send = nullptr;
    QLabel *m_thanks = nullptr;
};
