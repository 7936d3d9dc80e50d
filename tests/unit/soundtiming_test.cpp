#include "core/sound/soundtiming.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

const AudioClock::time_point t0{};

TEST(SoundTimingTest, ASoundStartsLateOnlyWithinTheLimit)
{
    EXPECT_TRUE(startsInTime(t0, t0));
    EXPECT_TRUE(startsInTime(t0, t0 + kLateStartLimit));
    EXPECT_FALSE(startsInTime(t0, t0 + kLateStartLimit + 1ns));
    // A quarter second is heard as belonging to the next key.
    EXPECT_FALSE(startsInTime(t0, t0 + 250ms));
}

TEST(ToneQueueTest, TonesStartInOrderAndThoseAskedTooLongAgoAreDropped)
{
    struct Case
    {
        const char* what;
        std::vector<AudioClock::duration> asked; // after t0, in order
        AudioClock::duration takenAt;
        std::vector<uint32_t> started; // ms of the tones that still start, in order
    };
    const Case cases[] = {
        {"a running device takes each tone at once", {0ms, 40ms}, 40ms, {1, 2}},
        {"a device that starts late still plays what is young enough", {0ms, 100ms}, 200ms, {1, 2}},
        {"what waited longer than the limit is dropped, the rest plays", {0ms, 100ms, 150ms}, 260ms, {2, 3}},
        {"a device frozen for seconds plays none of what was asked meanwhile", {0ms, 40ms, 80ms}, 5s, {}},
    };
    for (const Case& c : cases) {
        ToneQueue queue;
        uint32_t ms = 0;
        for (const auto after : c.asked)
            queue.push({1308, ++ms, t0 + after});
        std::vector<uint32_t> started;
        while (const auto tone = queue.next(t0 + c.takenAt))
            started.push_back(tone->ms);
        EXPECT_EQ(started, c.started) << c.what;
        EXPECT_EQ(queue.size(), 0u) << c.what;
    }
}

TEST(ToneQueueTest, AStalledDeviceNeverLetsTonesPileUp)
{
    ToneQueue queue;
    for (uint32_t i = 1; i <= ToneQueue::kMaxWaiting + 10; ++i)
        queue.push({1308, i, t0});
    EXPECT_EQ(queue.size(), ToneQueue::kMaxWaiting);
    // The oldest gave way: the newest are the ones still worth playing.
    EXPECT_EQ(queue.next(t0)->ms, 11u);
    queue.clear();
    EXPECT_FALSE(queue.next(t0));
}

TEST(StallWatchTest, AFrozenDeviceIsNoticedOnceAndItsReturnToo)
{
    StallWatch watch;
    uint64_t buffers = 100;
    auto now = t0;
    // A slow device that keeps taking samples, however slowly, never counts as stalled.
    for (int i = 0; i < 50; ++i) {
        now += 900ms;
        EXPECT_EQ(watch.observe(++buffers, now), StallWatch::Change::None);
    }
    // Frozen: noticed once the limit has passed, and said only once.
    EXPECT_EQ(watch.observe(buffers, now + StallWatch::kStallLimit - 1ms), StallWatch::Change::None);
    EXPECT_EQ(watch.observe(buffers, now + StallWatch::kStallLimit), StallWatch::Change::Stalled);
    EXPECT_TRUE(watch.stalled());
    EXPECT_EQ(watch.observe(buffers, now + 10s), StallWatch::Change::None);
    EXPECT_EQ(watch.observe(buffers + 1, now + 11s), StallWatch::Change::Resumed);
    EXPECT_FALSE(watch.stalled());
    EXPECT_EQ(watch.observe(buffers + 2, now + 11s + 3ms), StallWatch::Change::None);

    // A new device starts afresh: its first look sets the count, whatever the old one's was.
    watch.observe(buffers + 2, now + 20s);
    watch.reset();
    EXPECT_EQ(watch.observe(buffers + 2, now + 30s), StallWatch::Change::None);
    EXPECT_EQ(watch.observe(buffers + 2, now + 30s + StallWatch::kStallLimit), StallWatch::Change::Stalled);
}

TEST(SoundTimingTest, ReopeningIsQuickAtFirstThenOnceASecond)
{
    const std::vector<std::chrono::milliseconds> expected{100ms, 200ms, 400ms, 800ms, 1000ms, 1000ms, 1000ms};
    std::vector<std::chrono::milliseconds> delays;
    for (unsigned attempt = 1; attempt <= expected.size(); ++attempt)
        delays.push_back(reopenDelay(attempt));
    EXPECT_EQ(delays, expected);
    EXPECT_EQ(reopenDelay(1000), 1000ms);
}

} // namespace
