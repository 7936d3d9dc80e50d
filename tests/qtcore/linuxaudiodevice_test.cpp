/*
 * Tests the WAV decoder, the Linux audio device and the SDL loader. A local helper builds PCM WAV
 * images in memory. The device tests point SDL at its disk driver through environment variables
 * set before each device is made. They then read the written samples back from a file in a
 * temporary folder to check what was played. Waits on the device poll that file's size against a
 * deadline, and each device lives in its own scope so that it is gone before the capture is read.
 */
#include "platform/audio/deviceformat.h"
#include "platform/audio/linuxaudiodevice.h"
#include "platform/audio/sdllibrary.h"
#include "platform/audio/wavefile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a canonical 16-bit PCM WAV image: a 12-byte RIFF header, a 16-byte fmt chunk and one data
// chunk, with the samples interleaved by channel in the order given. For three samples the data
// chunk holds 6 bytes and the RIFF size field is 36 + 6 = 42.
Bytes wave(int channels, int rate, const std::vector<int16_t>& samples)
{
    // Appends the low n bytes of v in little-endian order, the byte order of every WAV field.
    auto put = [](Bytes& b, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    Bytes b{'R', 'I', 'F', 'F'};
    put(b, static_cast<uint32_t>(36 + samples.size() * 2), 4);
    for (char c : std::string("WAVEfmt "))
        b.push_back(static_cast<uint8_t>(c));
    put(b, 16, 4);
    // Format tag 1 is uncompressed PCM.
    put(b, 1, 2);
    put(b, static_cast<uint32_t>(channels), 2);
    put(b, static_cast<uint32_t>(rate), 4);
    // Byte rate and block align follow from 2 bytes per sample: 44100 Hz stereo gives 176400 bytes
    // a second and 4 bytes a frame.
    put(b, static_cast<uint32_t>(rate * channels * 2), 4);
    put(b, static_cast<uint32_t>(channels * 2), 2);
    put(b, 16, 2);
    for (char c : std::string("data"))
        b.push_back(static_cast<uint8_t>(c));
    put(b, static_cast<uint32_t>(samples.size() * 2), 4);
    for (int16_t s : samples)
        put(b, static_cast<uint16_t>(s), 2);
    return b;
}

TEST(DecodeWaveFileTest, DecodesWhatSdlReadsAndRejectsTheRest)
{
    const Bytes stereo = wave(2, 44100, {100, -100, 200, -200, 300, -300});
    const auto decoded = platform::decodeWaveFile(stereo);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->format.channels, 2);
    EXPECT_EQ(decoded->format.rate, 44100);
    EXPECT_EQ(decoded->format.sample, SampleFormat::S16);
    // The six 16-bit samples given are 12 bytes.
    EXPECT_EQ(decoded->samples.size(), 12u);

    const std::string text = "just some text, no wave at all";
    Bytes noSamples = wave(1, 8000, {});
    // Rejected in turn: no bytes, plain text, a header cut after 30 bytes inside the fmt chunk,
    // 200 bytes of 0xFF, and a well-formed file whose data chunk is empty; streaming the size
    // shows which one was accepted.
    for (const Bytes& b : {Bytes{}, Bytes(text.begin(), text.end()), Bytes(stereo.begin(), stereo.begin() + 30),
                           Bytes(200, 0xFF), noSamples})
        EXPECT_FALSE(platform::decodeWaveFile(b)) << b.size();
}

// The real device on SDL's disk driver, so that what it played can be read back.
class LinuxAudioDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        capture = dir.filePath(QStringLiteral("capture.raw"));
        // SDL reads these when its audio starts, so they must be in place before any device in the
        // test is made.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", QFile::encodeName(capture).constData(), 1);
        // Writes as fast as it is asked, instead of in real time.
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void TearDown() override
    {
        // Unset so that no later test inherits the disk driver or its capture path.
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    // Reads the whole capture as native-endian 16-bit samples; an odd trailing byte is dropped by
    // the halving.
    std::vector<int16_t> captured() const
    {
        QFile f(capture);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        std::vector<int16_t> out(static_cast<size_t>(raw.size()) / 2);
        if (!out.empty())
            std::memcpy(out.data(), raw.constData(), out.size() * 2);
        return out;
    }

    // Waits until the device has written at least this much, with a deadline.
    void waitForCapture(qint64 bytes) const
    {
        // Polls every 5 ms; once 20 seconds pass without the file reaching the size, the failed
        // assertion returns from this helper.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (QFileInfo(capture).size() < bytes) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the device stopped writing";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QTemporaryDir dir;
    QString capture;
};

TEST_F(LinuxAudioDeviceTest, AnImageReleasedByItsOwnerPlaysOnWhole)
{
    std::vector<int16_t> ramp;
    // A tenth of kDeviceRate samples whose values climb by 7 from 1000 and wrap every 2000
    // samples, so that none is 0, the silence after it, and none is 5000, the value of the short
    // images played before it.
    for (int i = 0; i < platform::kDeviceRate / 10; ++i)
        ramp.push_back(static_cast<int16_t>(1000 + (i % 2000) * 7));
    {
        platform::LinuxAudioDevice device;
        // Over 40 rounds, stop runs when i is 0, 3, up to 39 (14 times), and a missing file is
        // asked for when i is 0, 5, up to 35 (8 times).
        device.open();
        // Images replaced, stopped and released while they play, many times over.
        for (int i = 0; i < 40; ++i) {
            // 2205 samples at 22050 Hz make a tenth of a second of constant 5000.
            auto image = std::make_shared<const Bytes>(wave(1, 22050, std::vector<int16_t>(2205, 5000)));
            device.playMemory(image);
            image.reset();
            if (i % 3 == 0)
                device.stop();
            if (i % 5 == 0)
                device.playFile("/nonexistent.wav");
        }
        device.stop();
        // The ramp is made at kDeviceRate so that the capture can be compared with it sample for
        // sample.
        auto image = std::make_shared<const Bytes>(wave(1, platform::kDeviceRate, ramp));
        const auto before = QFileInfo(capture).size();
        device.playMemory(image);
        image.reset(); // the device's own reference is the last one
        // Waits for the ramp's bytes plus 64 KiB more, so that what the device writes after the
        // ramp is in the file as well.
        waitForCapture(before + 2 * static_cast<qint64>(ramp.size()) + 65536);
    }
    const auto played = captured();
    // Finds the ramp by its first ten values, then checks all of it and the sample right after it.
    const auto at = std::search(played.begin(), played.end(), ramp.begin(), ramp.begin() + 10);
    ASSERT_NE(at, played.end());
    ASSERT_GE(played.end() - at, static_cast<long>(ramp.size()));
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), at));
    EXPECT_EQ(*(at + static_cast<long>(ramp.size())), 0) << "and nothing after it";
}

TEST_F(LinuxAudioDeviceTest, AFileRewrittenInPlaceIsReadAgain)
{
    // Two sounds of the same length, so the file keeps its size; its time is put back as well.
    const std::vector<int16_t> first(4800, 3000), second(4800, -7000);
    const QString path = dir.filePath(QStringLiteral("sound.wav"));
    // Truncates and rewrites the same path, so the file keeps its inode; both sounds give files of
    // equal size.
    auto write = [&](const std::vector<int16_t>& samples) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const Bytes b = wave(1, platform::kDeviceRate, samples);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
    };
    // Counts how often a value occurs in the capture so far; before the disk driver has made the
    // file, nothing has been heard.
    auto heard = [&](int16_t value) -> long {
        if (!QFileInfo::exists(capture))
            return 0;
        const auto played = captured();
        return std::count(played.begin(), played.end(), value);
    };
    write(first);
    const QByteArray name = QFile::encodeName(path);
    struct stat before
    {
    };
    // The times of the first version, put back after the rewrite so that size and times both match
    // what the device saw first.
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    {
        platform::LinuxAudioDevice device;
        device.open();
        const std::string file = name.toStdString();
        device.playFile(file);
        // One deadline covers both waits.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (heard(3000) < 4800) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first sound was not heard";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        write(second);
        // utimensat takes the access time first and the modification time second.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        device.playFile(file);
        while (heard(-7000) < 4800) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the rewritten sound was not heard";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Exactly 4800 means the first sound was not played again when the second request came.
    EXPECT_EQ(heard(3000), 4800) << "the first sound played once";
}

TEST_F(LinuxAudioDeviceTest, WithoutADeviceATimesTonesByTheClockAndNothingElseWaits)
{
    // With a driver name SDL does not know there is no output to use, and open is never called.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    platform::LinuxAudioDevice device;
    using Clock = std::chrono::steady_clock;
    // A tone nobody hears still lasts its length, so that keys are shown as they would be with sound.
    const auto start = Clock::now();
    device.beep(1308, 1019);
    const auto toneEnded = Clock::now();
    // The silent tone must take at least its 1019 ms and end within half a second after that.
    EXPECT_GE(toneEnded - start, std::chrono::milliseconds(1019));
    EXPECT_LT(toneEnded - start, std::chrono::milliseconds(1019 + 500));
    device.playMemory(std::make_shared<const Bytes>(wave(1, 8000, {1, 2, 3})));
    device.playFile("/nonexistent.wav");
    device.stop();
    // The other calls together must return within 500 ms of the tone's end.
    EXPECT_LT(Clock::now() - toneEnded, std::chrono::milliseconds(500));
}

TEST(SdlLibraryTest, LoadsOnceAndNamesWhatIsMissing)
{
    std::string error;
    const platform::SdlLibrary* sdl = platform::loadSdl(&error);
    ASSERT_NE(sdl, nullptr) << error;
    // A second call returns the same pointer, so the library is loaded once.
    EXPECT_EQ(platform::loadSdl(), sdl);
    EXPECT_NE(sdl->SDL_LoadWAV_RW, nullptr);

    platform::SdlLibrary other;
    // other is reused for both failing loads; the error text has to name the library that could
    // not be opened.
    EXPECT_FALSE(platform::loadSdlFrom("libno-such-library.so.0", other, &error));
    EXPECT_NE(error.find("libno-such-library.so.0"), std::string::npos) << error;
    // A library that loads but is not SDL2.
    EXPECT_FALSE(platform::loadSdlFrom("libm.so.6", other, &error));
    // libm opens but lacks SDL_GetError, and the error names that symbol.
    EXPECT_EQ(error, "libm.so.6 has no SDL_GetError");
}

} // namespace
