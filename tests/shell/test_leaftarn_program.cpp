/*
 * Starts the built program as a separate process and watches it from outside, through its socket
 * file, exit code, output and screen. One test launches it twice and expects the second launch to
 * end while the first keeps running. The other runs it on a virtual X display, looks for its
 * window, takes a screenshot and quits it by keyboard. Both wait until the program is up before
 * they go on, and both finish with the same check for a clean end.
 */
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <optional>
#include <unistd.h>

namespace {

// Has to match the path the program uses. For user id 1000 it is leaftarn-1000.socket in the
// XDG_RUNTIME_DIR folder.
QString socketPath()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + "/leaftarn-" + QString::number(getuid()) +
           ".socket";
}

// Waits until the program is up: its hand-over socket exists (or it has ended).
bool waitUntilUp(QProcess &program)
{
    // The wait also stops early when the program exits, and it reports failure only after 60
    // seconds. The state is therefore checked again below, so that a program that has ended does
    // not count as up.
    const bool ended = !QTest::qWaitFor(
        [&] { return QFile::exists(socketPath()) || program.state() != QProcess::Running; }, 60000);
    return !ended && program.state() == QProcess::Running;
}

// Error output is searched only if the caller has merged the channels before starting the program.
// A failed check returns from this function, not from the calling test, so it belongs at the end
// of a test.
void checkCleanEnd(QProcess &program)
{
    QVERIFY(program.waitForFinished(15000));
    const QByteArray output = program.readAll();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(program.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("QThread: Destroyed while thread"), output.constData());
    QVERIFY2(!output.contains("ASSERT"), output.constData());
}

// A virtual X display of its own, ended with the test.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        // With -displayfd 1 the server picks a free display number itself and writes it to its
        // standard output once it is ready. A line "99" becomes the name ":99"; the name stays
        // empty if the server does not start.
        m_server.start("Xvfb",
                       {"-displayfd", "1", "-screen", "0", "1440x900x24", "-nolisten", "tcp"});
        if (m_server.waitForStarted() && m_server.waitForReadyRead(20000))
            m_name = ':' + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// The program's output, or nothing when it failed.
std::optional<QString> run(const QString &program, const QStringList &arguments,
                           const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

// The real program, started as a user would, in the test's own folders.
class TestLeafTarnProgram : public QObject {
    Q_OBJECT
private slots:
    void startsStaysUpAndHandsOverASecondLaunch()
    {
        QProcess first;
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(LEAFTARN_PROGRAM, {});
        QVERIFY(first.waitForStarted());
        // A launch before the socket is there would be a first one too.
        QVERIFY2(waitUntilUp(first), first.readAll().constData());
        QProcess second;
        second.start(LEAFTARN_PROGRAM, {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        // Ending with code 0 while the first process is still running shows that the second launch
        // gave way to it and did not fail.
        QCOMPARE(second.exitCode(), 0);
        QTest::qWait(500);
        QCOMPARE(first.state(), QProcess::Running);
        // On Unix this sends SIGTERM. The check that follows wants a normal exit with code 0, so
        // the program has to handle the signal and not simply be killed by it.
        first.terminate();
        checkCleanEnd(first);
    }

    // In a real X session the main window comes up with the sample documents and Strg+Q ends
    // the program cleanly.
    void showsTheMainWindowAndQuitsOnCtrlQ()
    {
        VirtualDisplay display;
        QVERIFY2(!display.name().isEmpty(), "Xvfb did not start");
        UserDefaults defaults;
        defaults.setBool("setup.done", true);
        // The tutorial sheet would hold the keyboard.
        defaults.setBool("tutorial.stack.hidden", true);

        // The same environment goes to the program and to the helper tools, so that they all talk
        // to the same display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display.name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("LEAFTARN_TEST_IMAGES", LEAFTARN_SOURCE_DIR "/resources/samples");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(LEAFTARN_PROGRAM, {});
        QVERIFY(program.waitForStarted());
        QVERIFY2(waitUntilUp(program), program.readAll().constData());

        // The tool waits until a window with a matching title exists, and run() limits that to 60
        // seconds. It prints one window id per line; the first one is used.
        const QString window =
            run("xdotool", {"search", "--sync", "--name", "^Dokumente"}, environment)
                .value_or(QString())
                .section('\n', 0, 0);
        QVERIFY2(!window.isEmpty(), "no main window showing the documents");
        QTest::qWait(1500); // thumbnails are drawn in the background

        const QString shot = qEnvironmentVariable("LEAFTARN_SCREENSHOT_DIR", QDir::tempPath()) +
                             "/leaftarn-program.png";
        QVERIFY(run(GRAB_SCREEN, {shot}, environment));
        const QImage image(shot);
        QVERIFY(!image.isNull());
        QSet<QRgb> colours;
        // Every seventh pixel in each direction is enough: 1440 by 900 gives 206 by 129, or 26574
        // samples. An empty screen has only a few colours, while a drawn window with thumbnails
        // has many.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 50, "the screen shows no drawn window");

        // Only the X server runs on this display, with no window manager to hand out the focus.
        // The key press goes to whichever window has the focus, so it is set first.
        run("xdotool", {"windowfocus", "--sync", window}, environment);
        QVERIFY(run("xdotool", {"key", "ctrl+q"}, environment));
        checkCleanEnd(program);
    }
};

QTEST_GUILESS_MAIN(TestLeafTarnProgram)
#include "test_leaftarn_program.moc"
