/*
 * Table tests for turning settings text into values. integerReading gives an int32 or nothing,
 * truthReading gives a bool or nothing, and isExactlyTrue accepts only one exact spelling. Each
 * case is printed with its text on failure, so a failing row can be found in the table.
 */
#include "core/settings/readings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IntegerCase
{
    std::string text;
    std::optional<int32_t> expected;
};

class IntegerReadingTest : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(IntegerReadingTest, Converts)
{
    // Prints the input between quotes so that whitespace-only and empty inputs show up in the
    // failure message.
    EXPECT_EQ(integerReading(GetParam().text), GetParam().expected) << "text: '" << GetParam().text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntegerReadingTest,
    ::testing::Values(IntegerCase{"103", 103}, IntegerCase{"0103", 103}, IntegerCase{"  42\t", 42},
                      IntegerCase{"+7", 7}, IntegerCase{"-7", -7}, IntegerCase{"0", 0}, IntegerCase{"-0", 0},
                      IntegerCase{"2.5", 2}, IntegerCase{"3.5", 4}, IntegerCase{"-2.5", -2}, IntegerCase{"-3.5", -4},
                      IntegerCase{"2.50001", 3}, IntegerCase{"2.4999", 2}, IntegerCase{"0.5", 0}, IntegerCase{"1.5", 2},
                      IntegerCase{"12.", 12}, IntegerCase{".6", 1}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"2147483648", std::nullopt},
                      IntegerCase{"-2147483649", std::nullopt}, IntegerCase{"2147483647.4", 2147483647},
                      IntegerCase{"2147483647.5", std::nullopt}, IntegerCase{"99999999999999999999999", std::nullopt},
                      IntegerCase{"", std::nullopt}, IntegerCase{"   ", std::nullopt}, IntegerCase{"-", std::nullopt},
                      IntegerCase{".", std::nullopt}, IntegerCase{"/home/me/a.wav", std::nullopt},
                      IntegerCase{"Click", std::nullopt}, IntegerCase{"0x10", std::nullopt},
                      IntegerCase{"1,000", std::nullopt}, IntegerCase{"1e3", std::nullopt},
                      IntegerCase{"- 5", std::nullopt}, IntegerCase{"5 5", std::nullopt},
                      IntegerCase{"1.2.3", std::nullopt}, IntegerCase{std::string("1\0", 2), std::nullopt}));

struct TruthCase
{
    std::string text;
    std::optional<bool> expected;
};

class TruthReadingTest : public ::testing::TestWithParam<TruthCase>
{
};

TEST_P(TruthReadingTest, Converts)
{
    EXPECT_EQ(truthReading(GetParam().text), GetParam().expected) << "text: '" << GetParam().text << "'";
}

INSTANTIATE_TEST_SUITE_P(Table, TruthReadingTest,
                         ::testing::Values(TruthCase{"True", true}, TruthCase{"true", true}, TruthCase{"TRUE", true},
                                           TruthCase{" tRuE ", true}, TruthCase{"False", false},
                                           TruthCase{"FALSE", false}, TruthCase{"0", false}, TruthCase{"-1", true},
                                           TruthCase{"1", true}, TruthCase{"0.0", false}, TruthCase{"0.4", true},
                                           TruthCase{"99999999999999", true}, TruthCase{"", std::nullopt},
                                           TruthCase{"yes", std::nullopt}, TruthCase{"Truee", std::nullopt},
                                           TruthCase{"#TRUE#", std::nullopt}));

TEST(ExactTrueTest, OnlyTheExactWord)
{
    EXPECT_TRUE(isExactlyTrue("True"));
    // Unlike truthReading, no other case, surrounding space or number is accepted.
    for (const char* text : {"true", "TRUE", " True", "True ", "-1", "1", ""})
        EXPECT_FALSE(isExactlyTrue(text)) << text;
}

} // namespace
