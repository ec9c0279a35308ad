/*
 * Tests the POSIX stream helpers: writeAll going on through a partial write and an interrupted one
 * and returning a failed write's errno, openStreamSource refusing folders, devices and missing
 * paths while opening files and pipes, and readStream's byte limit. The interruption test runs
 * writeAll on its own thread. The main thread reads that thread's scheduler state from /proc to
 * know when it is blocked, then signals it. The signal handler and the main thread share an atomic
 * counter, which keeps the two interruptions in order before the pipe is drained.
 */
#include "base/PosixStreams.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace velmora;

namespace {

// Bumped by the SIGUSR1 handler on the writer thread and polled by the main thread, hence atomic.
std::atomic<int> signalsSeen{0};

/// The scheduler state of thread `tid` of this process ('R', 'S', …).
char threadState(pid_t tid)
{
    // Each thread of this process has its own stat file under /proc/self/task, named by the thread
    // id from gettid.
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    // The command name sits in parentheses and may itself hold ')' or spaces, so the last ')' is
    // taken; one space later comes the state letter.
    const qsizetype close = line.lastIndexOf(')');
    // '?' when the file cannot be read or the line ends too soon, e.g. once the thread has exited.
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
}

void waitUntilSleeping(pid_t tid)
{
    // A write blocked on a full pipe shows as 'S', interruptible sleep; yielding keeps the spin
    // from starving the writer.
    while (threadState(tid) != 'S')
        std::this_thread::yield();
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The i / 251 term shifts the sequence, so bytes 256 apart differ: i = 0 gives 0, but i = 256
    // gives 1792 + 1, which is 1 modulo 256. A chunk lost, doubled or reordered therefore changes
    // what is received.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

} // namespace

TEST(WriteAll, GoesOnAfterAPartialAndAnInterruptedWrite)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    // A 4096-byte pipe makes the 64 KiB write block almost at once; fcntl returns the size
    // actually set, hence the check for greater than zero.
    ASSERT_GT(::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096), 0);
    // Without SA_RESTART a signal ends a blocked write early: with the bytes
    // it took so far, or with EINTR when it took none.
    struct sigaction action = {};
    // A lambda without captures converts to the plain function pointer sa_handler needs.
    action.sa_handler = [](int) { ++signalsSeen; };
    sigemptyset(&action.sa_mask);
    struct sigaction previous;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    // Sixteen times the pipe's capacity, so the writer blocks more than once while nothing reads.
    const QByteArray sent = pattern(64 * 1024);
    std::atomic<pid_t> writerId{0};
    std::atomic<int> result{-1};
    std::thread writer([&] {
        // The /proc task path needs the kernel thread id, not the std::thread id; the main thread
        // spins until it is set.
        writerId = ::gettid();
        result = writeAll(pipeEnds[1], sent);
        ::close(pipeEnds[1]); // the reader sees the end, however early
    });
    while (writerId == 0)
        std::this_thread::yield();
    // The first write fills the pipe and waits: interrupted, it returns the
    // part it wrote. The next finds the pipe full: interrupted, it fails
    // with EINTR.
    for (int interruption = 1; interruption <= 2; ++interruption) {
        waitUntilSleeping(writerId);
        // pthread_kill rather than kill, so the handler runs on the writer thread and interrupts
        // its write, not the main thread.
        ASSERT_EQ(::pthread_kill(writer.native_handle(), SIGUSR1), 0);
        // Waiting for the handler to count this signal keeps the second signal from landing during
        // the same blocked write.
        while (signalsSeen < interruption)
            std::this_thread::yield();
    }
    QByteArray received;
    char chunk[4096];
    ssize_t got = 0;
    // Reading starts only after both interruptions; read returns 0 once the writer closes its end.
    while ((got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        received.append(chunk, got);
    // Joined only after draining: the writer stays blocked on the full pipe until the reader
    // empties it.
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    ::close(pipeEnds[0]);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(signalsSeen, 2);
    EXPECT_TRUE(received == sent);
}

TEST(WriteAll, ReportsTheFailureOfAWrite)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ::close(pipeEnds[0]);
    // With the read end closed, the write raises SIGPIPE, which would end the test program;
    // ignored, the write fails with EPIPE instead.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(writeAll(pipeEnds[1], QByteArrayView("lost")), EPIPE);
    std::signal(SIGPIPE, previous);
    ::close(pipeEnds[1]);
}

TEST(StreamSource, TurnsAwayFoldersAndDevicesAndOpensFilesAndPipes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("table.csv"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("a,b\n");
    out.close();
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    // The /proc fd link gives the pipe's read end a path, so openStreamSource opens it like any
    // FIFO.
    const QString pipePath = QStringLiteral("/proc/self/fd/%1").arg(pipeEnds[0]);

    const struct {
        QString path;
        std::optional<StreamFailure> failure;
        // The S_IFMT bits expected in the filled stat; unused for the refused cases.
        mode_t type;
    } cases[] = {
        {dir.path(), StreamFailure{StreamFault::folder}, 0},
        {QStringLiteral("/dev/zero"), StreamFailure{StreamFault::device}, 0},
        {QStringLiteral("/dev/null"), StreamFailure{StreamFault::device}, 0},
        {dir.filePath(QStringLiteral("missing.csv")), StreamFailure{StreamFault::system, ENOENT}, 0},
        {file, std::nullopt, S_IFREG},
        {pipePath, std::nullopt, S_IFIFO},
    };
    for (const auto &source : cases) {
        SCOPED_TRACE(source.path.toStdString());
        struct stat info = {};
        // Preset to a fault no case expects, so the check proves the call wrote it.
        StreamFailure failure{StreamFault::outOfMemory};
        const std::optional<int> fd = openStreamSource(source.path, &info, &failure);
        if (source.failure) {
            EXPECT_EQ(fd, std::nullopt);
            EXPECT_EQ(failure, *source.failure);
            continue;
        }
        ASSERT_NE(fd, std::nullopt);
        EXPECT_EQ(info.st_mode & S_IFMT, source.type);
        // Ready for blocking reads, whatever it was opened with.
        EXPECT_EQ(::fcntl(*fd, F_GETFL) & O_NONBLOCK, 0);
        ::close(*fd);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(StreamSource, ReadsAStreamUpToItsLimitAndNoFurther)
{
    const struct {
        qint64 limit;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {5, QByteArray("12345")},
        {4, std::nullopt},
    };
    for (const auto &read : cases) {
        SCOPED_TRACE(read.limit);
        int pipeEnds[2];
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        // The write end is closed before reading so that readStream sees the end of the stream
        // after 5 bytes.
        ASSERT_EQ(::write(pipeEnds[1], "12345", 5), 5);
        ::close(pipeEnds[1]);
        StreamFailure failure;
        // A limit equal to the stream's length passes (5 bytes, limit 5); one byte less gives no
        // bytes and a tooLarge failure.
        EXPECT_EQ(readStream(pipeEnds[0], read.limit, &failure), read.bytes);
        ::close(pipeEnds[0]);
        if (!read.bytes) {
            EXPECT_EQ(failure, StreamFailure{StreamFault::tooLarge});
        }
    }
}
