/*
 * Tests StartSysInfo and GetKeyValue against a fake registry and a fake shell that record every
 * key opened and closed, every existence check, every start attempt and every message.
 * StartSysInfo first reads the PATH value under the MSINFO key and tries to start it; when the key
 * or value is missing, it reads the MSINFO folder from the location key, checks that folder for
 * MSINFO32.EXE and starts that. When nothing starts, it shows the unavailable message. Every table
 * case also requires each key to be opened with read access and closed again. GetKeyValue is
 * tested on its own for how each value type becomes text and for what failures leave in the
 * output.
 */
#include "core/about/sysinfo.h"
#include "fakes/fakeregistry.h"
#include "fakes/fakeshell.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace platform;

namespace {

const std::string kMsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string kLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
// The message text and title the shell must record whenever no program could be started.
const FakeShell::Message kUnavailable{"System Information Is Unavailable At This Time", "Lumitap"};

// Parameter names may hold only letters, digits and underscores, so every other character of the
// sentence becomes an underscore.
std::string testName(std::string sentence)
{
    for (char& c : sentence)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return sentence;
}

struct SysInfoCase
{
    const char* sentence;
    // Sets up registry keys, values and shell files before the call; each case gets a fresh
    // registry and shell.
    std::function<void(FakeRegistry&, FakeShell&)> arrange;
    // Paths in the order the shell was asked to start them; empty when nothing was tried.
    std::vector<std::string> startAttempts;
    bool unavailable;
};

// Lets gtest print a case by its sentence instead of by the raw bytes of the struct, which holds a
// std::function.
void PrintTo(const SysInfoCase& c, std::ostream* os)
{
    *os << c.sentence;
}

class StartSysInfoTest : public ::testing::TestWithParam<SysInfoCase>
{
};

TEST_P(StartSysInfoTest, StartsTheProgramOrSaysItIsUnavailable)
{
    const SysInfoCase& c = GetParam();
    FakeRegistry registry;
    FakeShell shell;
    c.arrange(registry, shell);

    StartSysInfo(registry, shell);

    EXPECT_EQ(shell.startAttempts, c.startAttempts) << c.sentence;
    EXPECT_EQ(shell.messages, c.unavailable ? std::vector{kUnavailable} : std::vector<FakeShell::Message>{})
        << c.sentence;
    // A nonzero count means some path through StartSysInfo leaves a key open.
    EXPECT_EQ(registry.openKeyCount(), 0u) << c.sentence << ": every opened key is closed";
    for (const FakeRegistry::Open& open : registry.opens)
        EXPECT_EQ(open.access, KEY_READ) << c.sentence << ": " << open.path;
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, StartSysInfoTest,
    ::testing::Values(SysInfoCase{"a text PATH value starts that program even without the folder key",
                                  [](FakeRegistry& r, FakeShell&) {
                                      r.setText(kMsinfoKey, "PATH", "/usr/bin/hardinfo");
                                  },
                                  {"/usr/bin/hardinfo"},
                                  false},
                      SysInfoCase{"a missing PATH value leads to MSINFO32.EXE in the folder key",
                                  [](FakeRegistry& r, FakeShell& s) {
                                      r.addKey(kMsinfoKey);
                                      r.setText(kLocationKey, "MSINFO", "C:\\Tools");
                                      s.files.insert("C:\\Tools\\MSINFO32.EXE");
                                  },
                                  {"C:\\Tools\\MSINFO32.EXE"},
                                  false},
                      SysInfoCase{"a missing first key leads to the folder key too",
                                  [](FakeRegistry& r, FakeShell& s) {
                                      r.setText(kLocationKey, "MSINFO", "C:\\Tools");
                                      s.files.insert("C:\\Tools\\MSINFO32.EXE");
                                  },
                                  {"C:\\Tools\\MSINFO32.EXE"},
                                  false},
                      SysInfoCase{"an expandable text PATH value reads as an empty path that cannot start",
                                  [](FakeRegistry& r, FakeShell& s) {
                                      // The PATH value is present but of the expandable type,
                                      // which yields an empty path. The start attempt with that
                                      // empty path is recorded and the message follows, and the
                                      // folder key is never used although it names a folder that
                                      // holds the program.
                                      r.setText(kMsinfoKey, "PATH", "%ProgramFiles%\\msinfo32.exe", REG_EXPAND_SZ);
                                      r.setText(kLocationKey, "MSINFO", "C:\\Tools");
                                      s.files.insert("C:\\Tools\\MSINFO32.EXE");
                                  },
                                  {""},
                                  true},
                      SysInfoCase{"a folder without MSINFO32.EXE gives the message without a start",
                                  [](FakeRegistry& r, FakeShell& s) {
                                      r.setText(kLocationKey, "MSINFO", "C:\\Tools");
                                      // Only a file of a different name sits in the folder, so the
                                      // existence check fails and no start is tried.
                                      s.files.insert("C:\\Tools\\msinfo.exe");
                                  },
                                  {},
                                  true},
                      SysInfoCase{"an account that may read but not write the keys still starts the program",
                                  [](FakeRegistry& r, FakeShell&) {
                                      // The false argument makes the key readable but not
                                      // writable, which matters only if the code asks for more
                                      // than read access.
                                      r.addKey(kMsinfoKey, false);
                                      r.addKey(kLocationKey, false);
                                      r.setText(kMsinfoKey, "PATH", "/usr/bin/hardinfo");
                                  },
                                  {"/usr/bin/hardinfo"},
                                  false},
                      SysInfoCase{"the same account reaches the folder key",
                                  [](FakeRegistry& r, FakeShell& s) {
                                      r.addKey(kLocationKey, false);
                                      r.setText(kLocationKey, "MSINFO", "C:\\Tools");
                                      s.files.insert("C:\\Tools\\MSINFO32.EXE");
                                  },
                                  {"C:\\Tools\\MSINFO32.EXE"},
                                  false},
                      SysInfoCase{"a failed start gives the message and tries nothing else",
                                  [](FakeRegistry& r, FakeShell& s) {
                                      r.setText(kMsinfoKey, "PATH", "/usr/bin/hardinfo");
                                      r.setText(kLocationKey, "MSINFO", "C:\\Tools");
                                      s.files.insert("C:\\Tools\\MSINFO32.EXE");
                                      // The first start fails, and although the folder holds
                                      // MSINFO32.EXE, no second start is tried.
                                      s.startSucceeds = false;
                                  },
                                  {"/usr/bin/hardinfo"},
                                  true},
                      SysInfoCase{"a failed start from the folder gives the message",
                                  [](FakeRegistry& r, FakeShell& s) {
                                      r.setText(kLocationKey, "MSINFO", "C:\\Tools");
                                      s.files.insert("C:\\Tools\\MSINFO32.EXE");
                                      s.startSucceeds = false;
                                  },
                                  {"C:\\Tools\\MSINFO32.EXE"},
                                  true},
                      SysInfoCase{"no keys at all give the message", [](FakeRegistry&, FakeShell&) {}, {}, true}),
    [](const ::testing::TestParamInfo<SysInfoCase>& info) { return testName(info.param.sentence); });

TEST(StartSysInfoTest, ChecksTheFolderForTheProgramFileBeforeStartingIt)
{
    FakeRegistry registry;
    FakeShell shell;
    registry.setText(kLocationKey, "MSINFO", "D:\\Shared");
    StartSysInfo(registry, shell);
    // The folder value and the program name are joined with one backslash, and the check is made
    // even though no such file exists.
    EXPECT_EQ(shell.existenceTests, std::vector<std::string>{"D:\\Shared\\MSINFO32.EXE"});
}

// Narrows each int to a byte, so the tables can mix character literals and hex values.
std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

TEST(GetKeyValueTest, ReadsValuesByTheirType)
{
    // Each row stores one raw value and states the text GetKeyValue must return. Numbers are read
    // as four little-endian bytes, so 0x39, 0x30, 0, 0 is 0x3039, or 12345, and a 1 in the top
    // byte is 16777216.
    const struct
    {
        const char* sentence;
        uint32_t type;
        std::vector<uint8_t> data;
        const char* expected;
    } table[] = {
        {"text drops its terminating zero", REG_SZ, bytes({'a', 'b', 0}), "ab"},
        {"text without a terminator is kept whole", REG_SZ, bytes({'a', 'b'}), "ab"},
        {"a number reads as its decimal text", REG_DWORD, bytes({0x39, 0x30, 0, 0}), "12345"},
        {"the largest number stays unsigned", REG_DWORD, bytes({0xFF, 0xFF, 0xFF, 0xFF}), "4294967295"},
        {"a number with a high byte only", REG_DWORD, bytes({0, 0, 0, 1}), "16777216"},
        {"a zero number", REG_DWORD, bytes({0, 0, 0, 0}), "0"},
        {"an empty text value reads as empty text", REG_SZ, {}, ""},
        {"an empty value of another type reads as empty text", REG_BINARY, {}, ""},
        {"another type leaves the previous text", REG_BINARY, bytes({1, 2, 3}), "previous"},
        {"an expandable text leaves the previous text", REG_EXPAND_SZ, bytes({'x', 0}), "previous"},
    };
    for (const auto& row : table) {
        FakeRegistry registry;
        registry.setValue("K", "V", row.type, row.data);
        // Pre-filling shows which types overwrite the output: binary and expandable values with
        // bytes keep "previous", while an empty value of either type clears it.
        std::string value = "previous";
        // Every row must succeed, even those whose type is not converted.
        EXPECT_TRUE(GetKeyValue(registry, HKEY_LOCAL_MACHINE, "K", "V", value)) << row.sentence;
        EXPECT_EQ(value, row.expected) << row.sentence;
        EXPECT_EQ(registry.openKeyCount(), 0u) << row.sentence;
    }
}

TEST(GetKeyValueTest, FailuresEmptyTheValueAndCloseWhatWasOpened)
{
    // Each row names the handles the fake must see closed, in order. A missing key still leads to
    // one close, of handle 0, and the other rows close the opened key's handle, 0x100.
    const struct
    {
        const char* sentence;
        std::function<void(FakeRegistry&)> arrange;
        std::vector<RegistryHandle> closes;
    } table[] = {
        {"a missing key closes the empty handle", [](FakeRegistry&) {}, {0}},
        {"a missing value closes the key", [](FakeRegistry& r) { r.addKey("K"); }, {0x100}},
        {"a value of 1024 bytes and more does not fit",
         [](FakeRegistry& r) { r.setText("K", "V", std::string(1024, 'x')); },
         {0x100}},
    };
    for (const auto& row : table) {
        FakeRegistry registry;
        row.arrange(registry);
        std::string value = "previous";
        EXPECT_FALSE(GetKeyValue(registry, HKEY_LOCAL_MACHINE, "K", "V", value)) << row.sentence;
        // Every failure clears the output instead of keeping "previous".
        EXPECT_EQ(value, "") << row.sentence;
        EXPECT_EQ(registry.closes, row.closes) << row.sentence;
    }
}

TEST(GetKeyValueTest, TheLongestTextThatFitsIsRead)
{
    FakeRegistry registry;
    // 1023 characters read back whole, while the 1024-character row above fails, so the limit lies
    // exactly between them.
    registry.setText("K", "V", std::string(1023, 'x'));
    std::string value;
    EXPECT_TRUE(GetKeyValue(registry, HKEY_LOCAL_MACHINE, "K", "V", value));
    EXPECT_EQ(value, std::string(1023, 'x'));
}

} // namespace
