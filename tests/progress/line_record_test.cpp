// The record of a drilled line: its typed keys written as bytes and read
// back exactly, in few bytes, and damaged bytes refused.
#include <gtest/gtest.h>

#include "progress/line_record.hpp"
#include "progress/weak_lesson.hpp"

namespace keylark {
namespace {

// A line typed as typed, one key every stepMs; keys whose index is in
// pausedBefore come after a pause.
LineRecord lineOf(std::string asked, std::string_view typed, std::int64_t stepMs = 250,
                  std::vector<std::size_t> pausedBefore = {}) {
    LineRecord line{std::move(asked), {}, false};
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const bool paused = std::find(pausedBefore.begin(), pausedBefore.end(), i) != pausedBefore.end();
        line.typed.push_back({typed[i], static_cast<std::int64_t>(i + 1) * stepMs, paused});
    }
    markLineEnd(line);
    return line;
}

TEST(LineRecord, KeysReadBackAsWritten) {
    struct Case {
        const char* name;
        LineRecord line;
    } cases[] = {
        {"NothingTyped", lineOf("fff jjj", "")},
        {"AllRight", lineOf("fff jjj fff jjj", "fff jjj fff jjj")},
        {"ExtraKey", lineOf("fff jjj fff jjj", "fff jjjj fff jjj")},
        {"MissedKey", lineOf("the quick brown fox", "the quick bown fox")},
        {"Substitutions", lineOf("asdf jkl;", "asdg jkl'")},
        {"Swap", lineOf("the cat", "hte cat")},
        {"PastTheEnd", lineOf("abc", "abcdefghijklmnopqrstuvwxyz")},
        {"EndedEarly", lineOf("fff jjj fff jjj", "fff j")},
        {"TypedTwiceOver", lineOf("fff jjj", "fff jjjfff jjj")},
        {"FarFromTheCursor", lineOf("abcdefghijklmnopqrstuvwxyz0123456789", "z0123456789abcdefghijklmnopqrstuvwxya")},
        {"PausesOnRightAndWrongKeys", lineOf("fff jjj", "ffx jjj", 300, {0, 2, 5})},
        {"FastKeys", lineOf("fff jjj", "fff jjj", 1)},
        {"SlowKeys", lineOf("fff jjj", "fff jjj", 70'000)},
        {"AllAtOnce", lineOf("fff jjj", "fff jjj", 0)},
        {"AskedLineNotPrintable", lineOf("caf\x82 \t\x7f", "cafe x!")},
        {"EmptyAskedLine", lineOf("", "xyz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = encodeTypedKeys(c.line);
        EXPECT_EQ(decodeTypedKeys(c.line.asked, bytes), c.line);
    }
}

TEST(LineRecord, ALineEndsEarlyWithFewerKeysThanCharacters) {
    EXPECT_TRUE(lineOf("fff jjj", "fff").endedEarly);
    EXPECT_TRUE(lineOf("fff jjj", "").endedEarly);
    EXPECT_FALSE(lineOf("fff jjj", "fff jjj").endedEarly);
    EXPECT_FALSE(lineOf("fff jjj", "ff jjjj").endedEarly) << "as many keys as characters, one of them a slip";
    EXPECT_FALSE(lineOf("fff", "fffff").endedEarly);
}

TEST(LineRecord, WhatCannotBeReadBackIsWrittenAsTheNearestThatCan) {
    LineRecord line = lineOf("abc", "abc");
    line.typed[0].atMs = 500;
    line.typed[1].atMs = 400;  // earlier than the key before
    line.typed[2] = {'\t', maxKeyTimeMs + 5, false};
    const auto read = decodeTypedKeys(line.asked, encodeTypedKeys(line));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->typed[1].atMs, 500);
    EXPECT_EQ(read->typed[2], (TypedKey{'?', maxKeyTimeMs, false}));
}

// A line of right keys takes a byte or two a key beside its header: 46 keys
// 250 ms apart, two bytes each.
TEST(LineRecord, RightKeysCostOnlyTheirTimes) {
    const std::string asked = "the fox jumps over the lazy dog and runs away.";
    EXPECT_EQ(encodeTypedKeys(lineOf(asked, asked, 250)).size(), 3 + 2 * asked.size());
    EXPECT_EQ(encodeTypedKeys(lineOf(asked, asked, 60)).size(), 3 + asked.size());
    // An extra key costs one byte more: it names the p before the cursor,
    // and the keys after it are the line's again.
    const std::string extra = "the fox jumpps over the lazy dog and runs away.";
    EXPECT_EQ(encodeTypedKeys(lineOf(asked, extra, 60)).size(), 3 + extra.size() + 1);
}

TEST(LineRecord, DamagedBytesAreRefused) {
    const std::string asked = "fff jjj";
    // Version 1, no flags, 2 keys, each 100 ms after the last (200 << 1 is
    // 0xC8 0x01 as a varint).
    const std::string good = std::string("\x01\x00\x02\xC8\x01\xC8\x01", 7);
    ASSERT_TRUE(decodeTypedKeys(asked, good));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Nothing", ""},
        {"OtherVersion", std::string("\x02\x00\x00", 3)},
        {"VersionZero", std::string("\x00\x00\x00", 3)},
        {"UnknownFlag", std::string("\x01\x02\x00", 3)},
        {"NoCount", std::string("\x01\x00", 2)},
        {"CountBeyondTheBytes", std::string("\x01\x00\x05\x02\x02", 5)},
        {"HugeCount", std::string("\x01\x00\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 9)},
        {"VarintTooLong", std::string("\x01\x00\x01\x80\x80\x80\x80\x80\x80\x80\x00", 11)},
        {"VarintCutShort", std::string("\x01\x00\x01\x80", 4)},
        {"CodeByteMissing", std::string("\x01\x00\x01\x03", 4)},
        {"CodeSixteen", std::string("\x01\x00\x01\x03\x10", 5)},
        {"CodeDelete", std::string("\x01\x00\x01\x03\x7F", 5)},
        {"JumpBeforeTheLine", std::string("\x01\x00\x01\x03\x0F", 5)},
        {"JumpPastTheLine", std::string("\x01\x00\x01\x03\x1F", 5)},
        {"CursorPastTheLine", std::string("\x01\x00\x08\x02\x02\x02\x02\x02\x02\x02\x02", 11)},
        {"TimeBeyondTheLimit", std::string("\x01\x00\x02\x80\x80\x80\x80\x80\x80\x01\x80\x80\x80\x80\x80\x80\x01", 17)},
        {"BytesLeftOver", good + '\x02'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeTypedKeys(asked, c.bytes), std::nullopt);
    }
    // Every cut of a good record is refused too.
    const std::string record = encodeTypedKeys(lineOf("fff jjj fff", "fff jjjj fxf", 300, {3}));
    for (std::size_t length = 0; length < record.size(); ++length)
        EXPECT_EQ(decodeTypedKeys("fff jjj fff", record.substr(0, length)), std::nullopt) << length;
    // A named character the line holds must be printable.
    const std::string named = encodeTypedKeys(lineOf("a\tb", "ab"));
    EXPECT_EQ(decodeTypedKeys("a\tb", named)->typed.size(), 2u);
    EXPECT_EQ(decodeTypedKeys("\t\tb", named), std::nullopt);
}

TEST(LineRecord, RandomLinesReadBack) {
    SplitMix64 random{5};
    for (int round = 0; round < 500; ++round) {
        std::string asked;
        for (std::size_t i = random.below(90); i > 0; --i) asked += static_cast<char>(32 + random.below(95));
        LineRecord line{asked, {}, random.below(2) == 0};
        std::int64_t atMs = 0;
        for (std::size_t i = random.below(120); i > 0; --i) {
            atMs += static_cast<std::int64_t>(random.below(3) == 0 ? random.below(100'000) : random.below(400));
            const std::size_t near = std::min(line.typed.size() + random.below(5), asked.size());
            const char key = near < asked.size() && random.below(4) != 0 ? asked[near]
                                                                         : static_cast<char>(32 + random.below(95));
            line.typed.push_back({key, atMs, random.below(10) == 0});
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_EQ(decodeTypedKeys(asked, encodeTypedKeys(line)), line);
    }
}

}  // namespace
}  // namespace keylark
