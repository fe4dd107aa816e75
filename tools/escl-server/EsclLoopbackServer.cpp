/*
 * Plays an eSCL network scanner on the loopback address, so that a scan client can be run over
 * real HTTP without a device. A QTcpServer lives on a worker thread: onConnection hooks up each
 * socket, onData gathers a request, and answer picks the reply, after which the socket is closed.
 * Callers on other threads steer the scanner through the config, the sheet count and the fault
 * rules, and read back what was requested. m_lock guards that shared state; answer holds it for a
 * whole request, so the XML and JPEG builders it calls do not lock again.
 */
#include "tools/escl-server/EsclLoopbackServer.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QImageWriter>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Finds the first element of this name, with or without a namespace prefix, and returns its
// trimmed text. The opening tag must carry no attributes and the content no child elements. A
// missing element gives a null string.
QString element(const QByteArray &xml, const QString &name)
{
    const QRegularExpression re("<(?:\\w+:)?" + name + ">([^<]*)</(?:\\w+:)?" + name + ">");
    const auto m = re.match(QString::fromUtf8(xml));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

EsclLoopbackServer::EsclLoopbackServer()
{
    m_thread.setObjectName("escl-loopback");
    m_thread.start();
}

EsclLoopbackServer::~EsclLoopbackServer()
{
    // The server and its child sockets belong to the worker thread, so they are deleted there.
    // This must come before quit: a stopped event loop would not run the deletion, and the
    // blocking call would hang.
    if (m_server)
        QMetaObject::invokeMethod(
            m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool EsclLoopbackServer::start(quint16 port)
{
    bool ok = false;
    auto *server = new QTcpServer;
    server->moveToThread(&m_thread);
    // The lambda uses local variables by reference, which holds because the call blocks until it
    // has run. For the same reason start must not be called from the worker thread, where it would
    // wait for itself.
    QMetaObject::invokeMethod(
        server,
        [&] {
            QObject::connect(server, &QTcpServer::newConnection, server,
                             [this] { onConnection(); });
            ok = server->listen(QHostAddress::LocalHost, port);
            QMutexLocker l(&m_lock);
            // Read back after listen, because port 0 lets the system choose a free one. If listen
            // fails, serverPort gives 0.
            m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    m_server = server;
    return ok;
}

quint16 EsclLoopbackServer::port() const
{
    QMutexLocker l(&m_lock);
    return m_port;
}

QUrl EsclLoopbackServer::baseUrl() const
{
    return QUrl(QString("http://127.0.0.1:%1/eSCL/").arg(port()));
}

void EsclLoopbackServer::setConfig(const Config &config)
{
    QMutexLocker l(&m_lock);
    // Takes effect with the next request. Open jobs keep the duplex, colour and resolution settled
    // at their creation, but pageJpeg reads the page size and blankBacks anew for each page.
    m_config = config;
}

EsclLoopbackServer::Config EsclLoopbackServer::config() const
{
    QMutexLocker l(&m_lock);
    return m_config;
}

void EsclLoopbackServer::setSheets(int sheets)
{
    QMutexLocker l(&m_lock);
    m_sheets = sheets;
}

int EsclLoopbackServer::sheets() const
{
    QMutexLocker l(&m_lock);
    return m_sheets;
}

// Adds a rule for requests with this method whose path ends in pathEnd. The first "after" matches
// are let through, the next "count" matches fail, and then the rule is removed; a count of 0 keeps
// it until clearFaults. With after 1 and count 2, request one passes, two and three fail, and four
// passes again.
void EsclLoopbackServer::injectFault(const QString &method, const QString &pathEnd, Fault fault,
                                     int count, int status, int after)
{
    QMutexLocker l(&m_lock);
    m_faults.append({method, pathEnd, fault, count, status, after});
}

void EsclLoopbackServer::clearFaults()
{
    QMutexLocker l(&m_lock);
    m_faults.clear();
}

QStringList EsclLoopbackServer::requests() const
{
    QMutexLocker l(&m_lock);
    return m_requests;
}

QByteArray EsclLoopbackServer::lastScanSettings() const
{
    QMutexLocker l(&m_lock);
    return m_lastSettings;
}

int EsclLoopbackServer::openJobs() const
{
    QMutexLocker l(&m_lock);
    return int(m_jobs.size());
}

void EsclLoopbackServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { onData(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void EsclLoopbackServer::onData(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    qsizetype length = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The 4 covers the CR LF CR LF that ends the header. With headerEnd at 100 and a
    // Content-Length of 50, the request is complete at 154 bytes. Until then the bytes wait in the
    // socket's property for the next readyRead.
    if (buffer.size() < headerEnd + 4 + length) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    Request request{QString::fromLatin1(first.value(0)), QString::fromLatin1(first.value(1)),
                    buffer.mid(headerEnd + 4, length)};
    const Response r = answer(request);
    if (r.stall)
        return; // the socket stays open and silent
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " " + reason(r.status) + "\r\n";
    if (!r.contentType.isEmpty())
        out += "Content-Type: " + r.contentType + "\r\n";
    if (!r.location.isEmpty())
        out += "Location: " + r.location + "\r\n";
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += r.body;
    socket->write(out);
    socket->disconnectFromHost();
}

EsclLoopbackServer::Response EsclLoopbackServer::answer(const Request &request)
{
    QMutexLocker l(&m_lock);
    m_requests.append(request.method + " " + request.path);
    for (int i = 0; i < m_faults.size(); ++i) {
        FaultRule &f = m_faults[i];
        if (f.method != request.method || !request.path.endsWith(f.pathEnd))
            continue;
        // A rule that is still waiting ends the search, so rules added after it are not tried for
        // this request.
        if (f.after > 0) {
            --f.after;
            break;
        }
        const FaultRule rule = f;
        if (f.count > 0 && --f.count == 0)
            m_faults.removeAt(i);
        Response r;
        if (rule.fault == Fault::stall)
            r.stall = true;
        else
            r.status = rule.fault == Fault::busy ? 503 : rule.status;
        return r;
    }

    Response r;
    const QString path = request.path;
    if (request.method == "GET" && path == "/eSCL/ScannerCapabilities") {
        r.contentType = "text/xml";
        r.body = capabilitiesXml();
        return r;
    }
    if (request.method == "GET" && path == "/eSCL/ScannerStatus") {
        r.contentType = "text/xml";
        r.body = statusXml();
        return r;
    }
    if (request.method == "POST" && path == "/eSCL/ScanJobs") {
        m_lastSettings = request.body;
        // A source other than Feeder, or none at all, counts as the platen.
        const bool feeder = element(request.body, "InputSource") == "Feeder";
        if ((feeder && !m_config.adf) || (!feeder && !m_config.platen)) {
            r.status = 409;
            return r;
        }
        if (feeder && m_sheets == 0) {
            r.status = 409;
            return r;
        }
        Job job;
        job.id = QString::number(m_nextJob++);
        job.duplex = feeder && m_config.duplex && element(request.body, "Duplex") == "true";
        job.gray = element(request.body, "ColorMode") != "RGB24";
        // A missing or unreadable resolution converts to 0 and becomes 50; 2400 becomes 1200.
        job.resolution = qBound(50, element(request.body, "XResolution").toInt(), 1200);
        // Three sheets give 6 pages in duplex and 3 otherwise; the platen gives 1. A feeder job
        // takes the whole stack, so a further one gets 409 until setSheets loads more.
        job.pagesLeft = feeder ? m_sheets * (job.duplex ? 2 : 1) : 1;
        if (feeder)
            m_sheets = 0;
        m_jobs.append(job);
        r.status = 201;
        // m_port is read directly, as port() would wait for the lock this thread already holds.
        r.location =
            QString("http://127.0.0.1:%1/eSCL/ScanJobs/%2").arg(m_port).arg(job.id).toLatin1();
        return r;
    }
    // The second group is filled for a page request and empty for the job itself, which tells the
    // GET of the next page from the DELETE of the job. Other combinations fall through to the 404
    // at the end.
    static const QRegularExpression jobPath("^/eSCL/ScanJobs/(\\w+)(/NextDocument)?$");
    const auto m = jobPath.match(path);
    if (m.hasMatch()) {
        for (int i = 0; i < m_jobs.size(); ++i) {
            if (m_jobs[i].id != m.captured(1))
                continue;
            if (request.method == "DELETE" && m.captured(2).isEmpty()) {
                m_jobs.removeAt(i);
                return r;
            }
            if (request.method == "GET" && !m.captured(2).isEmpty()) {
                Job &job = m_jobs[i];
                // Here 404 tells the client that there are no more pages. The job stays listed, so
                // the status remains Processing and openJobs counts it until it is deleted.
                if (job.pagesLeft == 0) {
                    r.status = 404;
                    return r;
                }
                --job.pagesLeft;
                ++job.delivered;
                r.contentType = "image/jpeg";
                r.body = pageJpeg(job);
                return r;
            }
        }
    }
    r.status = 404;
    return r;
}

QByteArray EsclLoopbackServer::capabilitiesXml() const
{
    QString resolutions;
    for (int dpi : m_config.resolutions)
        resolutions += QString("<scan:DiscreteResolution><scan:XResolution>%1</scan:XResolution>"
                               "<scan:YResolution>%1</scan:YResolution></scan:DiscreteResolution>")
                           .arg(dpi);
    QString formats;
    for (const QString &f : m_config.formats)
        formats += "<pwg:DocumentFormat>" + f + "</pwg:DocumentFormat>";
    // The two texts go in together, in one call after the numbers, so that a percent sign inside
    // formats is not taken for a place marker.
    const QString caps =
        QString("<scan:MinWidth>16</scan:MinWidth><scan:MaxWidth>%1</scan:MaxWidth>"
                "<scan:MinHeight>16</scan:MinHeight><scan:MaxHeight>%2</scan:MaxHeight>"
                "<scan:SettingProfiles><scan:SettingProfile><scan:ColorModes>"
                "<scan:ColorMode>RGB24</scan:ColorMode><scan:ColorMode>Grayscale8</scan:ColorMode>"
                "</scan:ColorModes><scan:DocumentFormats>%3</scan:DocumentFormats>"
                "<scan:SupportedResolutions><scan:DiscreteResolutions>%4"
                "</scan:DiscreteResolutions></scan:SupportedResolutions>"
                "</scan:SettingProfile></scan:SettingProfiles>")
            .arg(m_config.pageSize.width())
            .arg(m_config.pageSize.height())
            .arg(formats, resolutions);
    QString body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<scan:ScannerCapabilities xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\" "
                   "xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\">"
                   "<pwg:Version>2.63</pwg:Version><pwg:MakeAndModel>" +
                   m_config.makeAndModel.toHtmlEscaped() + "</pwg:MakeAndModel><scan:UUID>" +
                   m_config.uuid + "</scan:UUID>";
    if (m_config.platen)
        body +=
            "<scan:Platen><scan:PlatenInputCaps>" + caps + "</scan:PlatenInputCaps></scan:Platen>";
    if (m_config.adf) {
        body += "<scan:Adf><scan:AdfSimplexInputCaps>" + caps + "</scan:AdfSimplexInputCaps>";
        if (m_config.duplex)
            body += "<scan:AdfDuplexInputCaps>" + caps + "</scan:AdfDuplexInputCaps>";
        body += "<scan:AdfOptions><scan:AdfOption>DetectPaperLoaded</scan:AdfOption>"
                "</scan:AdfOptions></scan:Adf>";
    }
    body += "</scan:ScannerCapabilities>";
    return body.toUtf8();
}

QByteArray EsclLoopbackServer::statusXml() const
{
    QString body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<scan:ScannerStatus xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\" "
                   "xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\">"
                   "<pwg:Version>2.63</pwg:Version><pwg:State>";
    body += m_jobs.isEmpty() ? "Idle" : "Processing";
    body += "</pwg:State>";
    if (m_config.adf)
        body += QString("<scan:AdfState>%1</scan:AdfState>")
                    .arg(m_sheets > 0 ? "ScannerAdfLoaded" : "ScannerAdfEmpty");
    body += "</scan:ScannerStatus>";
    return body.toUtf8();
}

QByteArray EsclLoopbackServer::pageJpeg(const Job &job) const
{
    // pageSize counts pixels at 300 dpi, so a width of 2400 becomes 1200 at 150 dpi. The lower
    // bound of 16 matches MinWidth and MinHeight in the capabilities.
    const int w = qMax(16, m_config.pageSize.width() * job.resolution / 300);
    const int h = qMax(16, m_config.pageSize.height() * job.resolution / 300);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // answer has already counted this page, so delivered is 1 for the first one and even for the
    // backs of a duplex job.
    const bool blank = m_config.blankBacks && job.duplex && job.delivered % 2 == 0;
    if (!blank) {
        QPainter p(&image);
        // The number of bars tells the pages apart. On an image 400 pixels high a bar is 10 high
        // and the bars start at 50, 70 and 90, so page 3 shows three. Blank backs still count,
        // which makes that page the second front.
        const int bar = qMax(2, h / 40);
        for (int i = 0; i < job.delivered; ++i)
            p.fillRect(w / 8, h / 8 + i * bar * 2, w * 3 / 4, bar, Qt::black);
    }
    if (job.gray)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return out;
}
