#pragma once

#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <memory>

class QTcpServer;
class QTcpSocket;

// An eSCL scanner on 127.0.0.1: capabilities, status with the feeder state, scan jobs whose
// documents are generated JPEG pages (page n shows n black bars), and faults on request
// (busy, stalled, failing). Runs on a thread of its own, so that a caller may block while it
// answers; every member may be called from any thread.
class EsclLoopbackServer {
public:
    struct Config {
        QString makeAndModel = "LeafTarn Testscanner S1";
        QString uuid = "4509a320-00a0-008f-00b6-002507510eca";
        bool platen = true;
        bool adf = true;
        bool duplex = true;
        QList<int> resolutions{100, 200, 300, 600};
        QStringList formats{"image/jpeg"};
        QSize pageSize{600, 840}; // in 1/300 inch
        bool blankBacks = false;  // back sides of duplex jobs come out white
    };
    enum class Fault { busy, stall, fail };

    EsclLoopbackServer();
    ~EsclLoopbackServer();
    EsclLoopbackServer(const EsclLoopbackServer &) = delete;
    EsclLoopbackServer &operator=(const EsclLoopbackServer &) = delete;

    // Listens on 127.0.0.1 (any free port when 0).
    bool start(quint16 port = 0);
    quint16 port() const;
    // The eSCL root, e.g. http://127.0.0.1:5000/eSCL/
    QUrl baseUrl() const;

    void setConfig(const Config &config);
    Config config() const;
    void setSheets(int sheets);
    int sheets() const;

    // The next count requests with this method whose path ends with pathEnd get the fault,
    // after the first `after` of them have passed: busy answers 503, fail answers status,
    // stall never answers. count -1: every one.
    void injectFault(const QString &method, const QString &pathEnd, Fault fault, int count = 1,
                     int status = 500, int after = 0);
    void clearFaults();

    // "METHOD /path" of every request so far, in order.
    QStringList requests() const;
    // The body of the last scan-job request.
    QByteArray lastScanSettings() const;
    int openJobs() const;

private:
    struct Job {
        QString id;
        int pagesLeft = 0;
        int delivered = 0;
        bool duplex = false;
        bool gray = false;
        int resolution = 300;
    };
    struct FaultRule {
        QString method, pathEnd;
        Fault fault;
        int count;
        int status;
        int after;
    };
    struct Request {
        QString method, path;
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QByteArray location;
        bool stall = false;
    };

    void onConnection();
    void onData(QTcpSocket *socket);
    Response answer(const Request &request);
    QByteArray capabilitiesXml() const;
    QByteArray statusXml() const;
    QByteArray pageJpeg(const Job &job) const;

    QThread m_thread;
    QTcpServer *m_server = nullptr;
    mutable QMutex m_lock;
    Config m_config;
    int m_sheets = 3;
    quint16 m_port = 0;
    int m_nextJob = 1;
    QList<Job> m_jobs;
    QList<FaultRule> m_faults;
    QStringList m_requests;
    QByteArray m_lastSettings;
};
