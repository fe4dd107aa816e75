/*
 * Checks that a ScannerQueue runs its jobs one by one on its own thread in the order submitted,
 * and how shutdown treats jobs that end in time and one that does not. Jobs report through
 * captured variables: atomics where threads may meet, plain lists where a single thread writes and
 * the test reads once all results are in.
 */
#include "engine/ScannerQueue.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <atomic>

class TestScannerQueue : public QObject {
    Q_OBJECT
private slots:
    void runsJobsOneAtATimeInOrderOffTheGuiThread()
    {
        constexpr int count = 300;
        ScannerQueue queue;
        QObject receiver; // on the GUI thread
        std::atomic<int> running{0};
        std::atomic<int> overlaps{0};
        QList<int> ran;     // written on the queue only
        QStringList ranOn;  // likewise
        QList<int> results; // written on the GUI thread only
        QList<QThread *> resultThreads;

        for (int i = 0; i < count; ++i) {
            queue.submit([&, i] {
                // fetch_add gives the value before the addition, so anything but 0 means that
                // another job is inside right now.
                if (running.fetch_add(1) != 0)
                    ++overlaps;
                if (i % 25 == 0)
                    QThread::msleep(2); // gives a racing job the chance to overlap
                ran << i;
                ranOn << QThread::currentThread()->objectName();
                running.fetch_sub(1);
                // Queued to an object of the test's thread, so the lambda runs there when
                // QTRY_COMPARE turns the event loop.
                QMetaObject::invokeMethod(
                    &receiver,
                    [&, i] {
                        results << i;
                        resultThreads << QThread::currentThread();
                    },
                    Qt::QueuedConnection);
            });
        }
        QTRY_COMPARE(results.size(), count);

        QList<int> expected(count);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(ran, expected);
        QCOMPARE(results, expected);
        QCOMPARE(overlaps.load(), 0);
        QCOMPARE(ranOn, QStringList(count, "de.leaftarn.scanner"));
        QVERIFY(queue.thread() != QThread::currentThread());
        QCOMPARE(resultThreads, QList<QThread *>(count, QThread::currentThread()));
    }

    void shutdownRunsWhatWasSubmittedThenRefusesMore()
    {
        ScannerQueue queue;
        std::atomic<int> done{0};
        for (int i = 0; i < 20; ++i)
            queue.submit([&] {
                QThread::msleep(1);
                ++done;
            });
        // The jobs need some 20 ms in all, far below the limit, so true is expected only after the
        // last one has ended.
        QVERIFY(queue.shutdown(std::chrono::seconds(5)));
        QCOMPARE(done.load(), 20);
        QCOMPARE(queue.thread(), nullptr);
        // Accepted without effect; the wait gives a job wrongly run the time to show.
        queue.submit([&] { ++done; });
        QTest::qWait(20);
        QCOMPARE(done.load(), 20);
    }

    void shutdownLeavesAStuckJobRunning()
    {
        auto queue = std::make_unique<ScannerQueue>();
        QSemaphore release;
        std::atomic<bool> finished{false};
        // Blocks until the test releases it, so shutdown has to give up after 50 ms and return
        // false.
        queue->submit([&] {
            release.acquire();
            finished = true;
        });
        // Fetched now, since the queue is gone by the time the thread is waited for.
        QThread *thread = queue->thread();
        QVERIFY(!queue->shutdown(std::chrono::milliseconds(50)));
        queue.reset(); // must not destroy the running thread
        QVERIFY(thread->isRunning());

        release.release();
        QVERIFY(thread->wait(5000));
        QVERIFY(finished);
        // The thread outlived its queue and is the test's to delete, but only after wait:
        // destroying a running QThread aborts the program.
        delete thread;
    }
};

QTEST_GUILESS_MAIN(TestScannerQueue)
#include "test_scanner_queue.moc"
