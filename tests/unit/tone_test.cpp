/*
 * Checks the note-to-pitch table and toneForNote. NoteFrequency gives whole-hertz pitches for
 * indices 29 to 88 and -1 elsewhere. toneForNote turns a 16-bit note value into a pitch and a
 * length, or into no tone at all.
 */
#include "core/sound/tone.h"

#include <gtest/gtest.h>

namespace {

TEST(NoteFrequencyTest, TableByTensAndUnits)
{
    const int rows[6][10] = {
        {-1, -1, -1, -1, -1, -1, -1, -1, -1, 49},           {52, 54, 56, 57, 59, 62, 65, 69, 73, 77},
        {82, 87, 93, 98, 104, 110, 117, 124, 131, 139},     {147, 156, 166, 177, 188, 199, 210, 222, 238, 250},
        {262, 275, 291, 309, 327, 347, 369, 392, 417, 436}, {465, 495, 525, 557, 590, 624, 659, 696, 735, 778},
    };
    for (int tens = 0; tens < 6; ++tens) {
        for (int units = 0; units < 10; ++units) {
            // Row 0 covers indices 20 to 29, and only 29 has a pitch.
            const int index = 20 + tens * 10 + units;
            EXPECT_EQ(NoteFrequency(static_cast<int16_t>(index)), rows[tens][units]) << index;
        }
    }
    const int eighties[] = {828, 880, 933, 987, 1043, 1101, 1160, 1229, 1308, -1};
    for (int units = 0; units < 10; ++units)
        EXPECT_EQ(NoteFrequency(static_cast<int16_t>(80 + units)), eighties[units]) << 80 + units;
    // These are the values just outside each end of the table and the int16_t extremes.
    for (int index : {-1, 0, 19, 89, 99, 100, 32767, -32768})
        EXPECT_EQ(NoteFrequency(static_cast<int16_t>(index)), -1) << index;
}

TEST(ToneForNoteTest, WorkedValues)
{
    const struct
    {
        int note, hz, ms;
    } table[] = {
        {129, 49, 23},   {235, 62, 34},       {245, 110, 34},      {255, 199, 36},
        {288, 1308, 39}, {10088, 1308, 1019}, {32588, 1308, 3269}, {32667, 392, 3277},
    };
    // In each row the pitch is the table entry for the note's last two digits. For example, 32667
    // ends in 67 and sounds at 392 Hz, and 288, 10088 and 32588 all end in 88 and give 1308 Hz.
    // Each length is pinned row by row.
    for (const auto& row : table) {
        const auto tone = toneForNote(static_cast<int16_t>(row.note));
        ASSERT_TRUE(tone) << row.note;
        EXPECT_EQ(tone->hz, row.hz) << row.note;
        EXPECT_EQ(tone->ms, row.ms) << row.note;
    }
}

TEST(ToneForNoteTest, NotesWithoutATone)
{
    // Index outside the table, negative notes, and notes whose duration sum overflows 16 bits.
    for (int note : {189, 100, 28, -12, -129, -32768, 0, 32668, 32729, 32767, 32688})
        EXPECT_FALSE(toneForNote(static_cast<int16_t>(note))) << note;
}

} // namespace
