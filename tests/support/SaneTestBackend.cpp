#include "tests/support/SaneTestBackend.h"

#include <QDir>
#include <QFile>
#include <clocale>
#include <csignal>
#include <dlfcn.h>

// The test backend leaks its reader's buffer when a frame is cancelled mid-read. It stays
// loaded (see install()), so the leak checker of sanitizer builds can name and skip it.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libsane-test.so\n";
}

namespace SaneTestBackend {

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

} // namespace

QString install()
{
    static const QString dir = [] {
        const QString path = QDir::temp().filePath("sane-test-config");
        QDir().mkpath(path);
        writeFile(path + "/dll.conf", "test\n");
        writeFile(path + "/test.conf", "number_of_devices 2\n"
                                       "enable-test-options true\n"
                                       "geometry_max 300.0\n"
                                       "br_x 210.0\n"
                                       "br_y 297.0\n"
                                       "resolution 300.0\n");
        qputenv("SANE_CONFIG_DIR", path.toLocal8Bit());
        qputenv("LC_ALL", "C");
        qunsetenv("LANGUAGE");
        std::setlocale(LC_ALL, "C");
        dlopen(LEAFTARN_SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
        // A cancelled frame closes the pipe the backend's reader thread writes into. SANE
        // ignores the SIGPIPE that follows when nobody handles it, but Qt Test takes it for a
        // crash.
        std::signal(SIGPIPE, SIG_IGN);
        return path;
    }();
    return dir;
}

ScannerDevice device(int n)
{
    return {ScannerBackendKind::sane, QString("test:%1").arg(n), "Noname", "frontend-tester",
            "virtual device"};
}

int a4Width(int dpi)
{
    return int(210.0 / 25.4 * dpi);
}

int a4Height(int dpi)
{
    return int(297.0 / 25.4 * dpi);
}

} // namespace SaneTestBackend
