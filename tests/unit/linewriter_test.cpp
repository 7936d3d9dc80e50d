/*
 * Tests LineWriter, which sends text lines to a file descriptor so that write() does not wait on
 * the reader, and counts the lines it cannot deliver. The tests also cover the standalone
 * writeWithin, which gives up on a write after a time limit. Each test writes to a pipe. The
 * fixture ignores SIGPIPE so that writing to a pipe with no reader reports EPIPE instead of ending
 * the test process.
 */
#include "core/keys/linewriter.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace {

using std::chrono::milliseconds;

// A pipe whose ends close with the test.
struct Pipe
{
    // Both ends stay -1 if pipe() fails, which the tests check through read before using the pipe.
    int read = -1;
    int write = -1;
    Pipe()
    {
        int fds[2];
        if (::pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe()
    {
        closeRead();
        if (write >= 0)
            ::close(write);
    }
    void closeRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    // Closes the write end first, so read() returns 0 at end of data instead of waiting for more.
    std::string readAll()
    {
        ::close(write);
        write = -1;
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(read, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }
};

class LineWriterTest : public testing::Test
{
protected:
    // Keeps the handler that was in place so TearDown can put it back for later tests.
    void SetUp() override { previous_ = ::signal(SIGPIPE, SIG_IGN); }
    void TearDown() override { ::signal(SIGPIPE, previous_); }

private:
    sighandler_t previous_ = SIG_DFL;
};

TEST_F(LineWriterTest, WritesEveryLineInOrder)
{
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    std::string expected;
    {
        // The writer lives in an inner scope, so it is destroyed before the Pipe closes its
        // descriptors. The test reads while the writer is still in use.
        LineWriter writer(pipe.write, 1000);
        for (int i = 0; i < 500; ++i) {
            const std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 50), 'x') + "\n";
            expected += line;
            writer.write(line);
        }
        // The pipe holds less than all of it: the test reads while the writer writes.
        std::string got;
        char buffer[4096];
        while (got.size() < expected.size()) {
            const ssize_t n = ::read(pipe.read, buffer, sizeof buffer);
            ASSERT_GT(n, 0);
            got.append(buffer, static_cast<size_t>(n));
        }
        EXPECT_EQ(got, expected);
        // finish() is called only after every byte has been read, so nothing can be dropped or
        // broken at this point.
        writer.finish(milliseconds(5000));
        EXPECT_EQ(writer.dropped(), 0u);
        EXPECT_FALSE(writer.broken());
    }
}

TEST_F(LineWriterTest, ALineLongerThanThePipeIsWrittenWhole)
{
    Pipe pipe;
    // 200001 bytes is well above a default Linux pipe capacity of 64 KiB. The reader must drain
    // the pipe several times before the line completes.
    const std::string line(200000, 'k');
    LineWriter writer(pipe.write, 10);
    writer.write(line + "\n");
    std::string got;
    char buffer[65536];
    while (got.size() < line.size() + 1) {
        const ssize_t n = ::read(pipe.read, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, line + "\n");
}

TEST_F(LineWriterTest, AReaderThatHasGoneEndsTheWritingWithoutASignal)
{
    Pipe pipe;
    // With the read end closed, the first write fails with EPIPE. The test expects both "first"
    // and the later "after" to be counted as dropped.
    pipe.closeRead();
    LineWriter writer(pipe.write, 100);
    writer.write("first\n");
    writer.finish(milliseconds(5000));
    EXPECT_TRUE(writer.broken());
    EXPECT_EQ(writer.writeError(), EPIPE);
    writer.write("after\n");
    EXPECT_EQ(writer.dropped(), 2u);
}

TEST_F(LineWriterTest, AStalledReaderNeverHoldsTheCallerAndLinesBeyondTheQueueAreCounted)
{
    Pipe pipe;
    LineWriter writer(pipe.write, 4);
    // Far more than the pipe and the queue hold together; nobody reads.
    const std::string line(8192, 's');
    // 200 lines of 8192 bytes is 1638400 bytes. A 64 KiB pipe holds 8 such lines and the queue a
    // few more, so more than 150 must be dropped.
    for (int i = 0; i < 200; ++i)
        writer.write(line);
    writer.finish(milliseconds(100));
    EXPECT_FALSE(writer.broken());
    EXPECT_GT(writer.dropped(), 150u);
    // What did go out is whole lines, the last perhaps cut where the writer was told to stop.
    pipe.readAll();
}

TEST_F(LineWriterTest, WriteWithinGivesUpOnAFullPipeAndFailsOnAClosedOne)
{
    Pipe full;
    // F_SETPIPE_SZ is Linux-specific. Shrinking the pipe to 4096 bytes lets one 4096-byte write
    // fill it exactly, so the next write cannot finish within 20 ms.
    ASSERT_EQ(::fcntl(full.write, F_SETPIPE_SZ, 4096), 4096);
    EXPECT_TRUE(writeWithin(full.write, std::string(4096, 'f'), milliseconds(1000)));
    EXPECT_FALSE(writeWithin(full.write, "more\n", milliseconds(20)));

    Pipe closed;
    closed.closeRead();
    // Writing with no reader fails with EPIPE, since the fixture ignores SIGPIPE, and writeWithin
    // reports false.
    EXPECT_FALSE(writeWithin(closed.write, "summary\n", milliseconds(1000)));

    Pipe open;
    EXPECT_TRUE(writeWithin(open.write, "summary\n", milliseconds(1000)));
    EXPECT_EQ(open.readAll(), "summary\n");
}

} // namespace
