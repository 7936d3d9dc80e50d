/*
 * Tests readRegularFile, which returns a file's bytes only when the path names a regular file
 * whose whole content fits within the given byte limit. Each test works in a fresh directory made
 * by mkdtemp and removed in TearDown. Special files such as FIFOs, folders and devices must be
 * refused, as must missing, empty-path, oversized and unreadable files.
 */
#include "core/regularfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RegularFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer data()
        // gives.
        std::string pattern = (fs::temp_directory_path() / "lumitap-file-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const char* name, const std::string& content)
    {
        const fs::path p = dir / name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete on return.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    fs::path dir;
};

TEST_F(RegularFileTest, ReadsWholeFilesUpToTheCap)
{
    const auto bytes = readRegularFile(write("a.wav", "RIFF1234").string(), 8);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "RIFF1234");
    // Nine bytes against a limit of 8 fails, while exactly 8 bytes succeeds, so the limit is
    // inclusive.
    EXPECT_FALSE(readRegularFile(write("b.wav", "RIFF12345").string(), 8));
    const auto empty = readRegularFile(write("c.wav", "").string(), 8);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(RegularFileTest, RefusesWhatIsNoRegularFile)
{
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link target is relative to the link's own directory, so the name alone points at
    // target.wav.
    fs::create_symlink(write("target.wav", "RIFF").filename(), dir / "link.wav");
    // A FIFO nobody writes to would block a plain open forever: run it where a hang cannot stall the suite.
    auto fifoRead = std::async(std::launch::async, [&] { return readRegularFile(fifo.string(), 1 << 20); });
    ASSERT_EQ(fifoRead.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "blocked on a FIFO";
    EXPECT_FALSE(fifoRead.get());
    EXPECT_FALSE(readRegularFile(dir.string(), 1 << 20)) << "a folder";
    EXPECT_FALSE(readRegularFile("/dev/zero", 1 << 20)) << "a device";
    EXPECT_FALSE(readRegularFile((dir / "missing.wav").string(), 1 << 20));
    EXPECT_FALSE(readRegularFile("", 1 << 20));
    EXPECT_TRUE(readRegularFile((dir / "link.wav").string(), 1 << 20)) << "a link to a regular file is one";
}

TEST_F(RegularFileTest, RejectsAHugeSparseFileWithoutReadingIt)
{
    const fs::path p = write("huge.wav", "RIFF");
    // The file's apparent size becomes 8 GiB, far above the 64 MiB limit.
    fs::resize_file(p, uint64_t{8} << 30); // 8 GiB of holes: reading it would take long and all memory
    EXPECT_FALSE(readRegularFile(p.string(), size_t{64} << 20));
}

TEST_F(RegularFileTest, UnreadableFile)
{
    const fs::path p = write("secret.wav", "RIFF");
    fs::permissions(p, fs::perms::none);
    if (::geteuid() != 0) {
        EXPECT_FALSE(readRegularFile(p.string(), 1 << 20));
        return;
    }
    // Root reads any file: the read is tried in a child that has given up root for nobody's ids.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Supplementary groups and the group id are dropped before the user id, because once
        // setuid leaves root, the other two calls are no longer allowed.
        constexpr uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        ::_exit(readRegularFile(p.string(), 1 << 20) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an unreadable file was read";
}

} // namespace
