/*
 * Checks that an event command resets to its empty form and passes through the archive unchanged,
 * or with each scalar reversed in swapped mode. A patterned script supplies the bytes, and
 * expected values are computed from its raw offsets, independently of the serializer.
 */
#include "game/data/EventCommand.h"

#include "game/data/Archive.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint8_t> PatternScript(std::uint32_t commands) {
    std::vector<std::uint8_t> bytes(commands * EventCommand::kStoredSize);
    // Because 7 is odd, the pattern repeats only after 256 bytes. The 112 bytes of two commands
    // therefore all differ, and a field read from a wrong offset shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(EventCommand, ResetGivesTheEmptyCommand) {
    EventCommand c;
    for (auto& o : c.operands) o = 5;
    for (auto& w : c.words) w = 5;
    ResetEventCommand(c);
    for (auto o : c.operands) EXPECT_EQ(o, 0u);
    for (auto w : c.words) EXPECT_EQ(w, 0xFFFF);
}

TEST(EventCommand, ScriptOfTwoCommandsRoundTripsAndOpcodeSitsAtByte46) {
    std::vector<std::uint8_t> script = PatternScript(2);
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(script.size()), script.data());
    EventCommand commands[2];
    for (auto& c : commands) {
        ResetEventCommand(c);
        SerializeEventCommand(c, ar);
    }
    EXPECT_TRUE(ar.IsAtEnd());
    EXPECT_FALSE(ar.HasError());
    // A command takes 56 bytes: eleven 4-byte operands, then six 2-byte words. The second opcode
    // thus starts at 56 + 46 = 102.
    EXPECT_EQ(commands[1].GetOpcode(), script[102] | script[103] << 8);
    EXPECT_EQ(commands[0].operands[10], script[40] | script[41] << 8 | script[42] << 16 | static_cast<std::uint32_t>(script[43]) << 24);
    EXPECT_EQ(commands[0].words[5], script[54] | script[55] << 8);

    std::vector<std::uint8_t> out(script.size());
    ar.Open(ArchiveMode::Write, static_cast<std::uint32_t>(out.size()), out.data());
    for (auto& c : commands) SerializeEventCommand(c, ar);
    EXPECT_EQ(out, script);
}

TEST(EventCommand, SwappedReadReversesEachScalarInPlace) {
    std::vector<std::uint8_t> script = PatternScript(1);
    EventCommand plain, swapped;
    CArchive ar;
    ar.Open(ArchiveMode::Read, EventCommand::kStoredSize, script.data());
    SerializeEventCommand(plain, ar);
    // Opening again restarts at the first byte, so both reads see the same input.
    ar.Open(ArchiveMode::ReadSwapped, EventCommand::kStoredSize, script.data());
    SerializeEventCommand(swapped, ar);
    for (std::uint32_t i = 0; i < EventCommand::kOperandCount; ++i) EXPECT_EQ(swapped.operands[i], __builtin_bswap32(plain.operands[i]));
    for (std::uint32_t i = 0; i < EventCommand::kWordCount; ++i) EXPECT_EQ(swapped.words[i], __builtin_bswap16(plain.words[i]));
}

} // namespace
