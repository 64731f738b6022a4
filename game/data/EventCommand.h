#pragma once
// One command of an event script: the stored form is the same as in memory, eleven
// u32 operands followed by six u16 words, 56 bytes. Scripts are arrays of them.
#include <cstdint>

class CArchive;

struct EventCommand {
    static constexpr std::uint32_t kStoredSize = 56;
    static constexpr std::uint32_t kOperandCount = 11;
    static constexpr std::uint32_t kWordCount = 6;
    static constexpr std::uint32_t kOpcodeWord = 1;

    std::uint32_t operands[kOperandCount];
    std::uint16_t words[kWordCount];

    std::uint16_t GetOpcode() const { return words[kOpcodeWord]; }
};

// The empty command: operands 0, every word 0xFFFF.
void ResetEventCommand(EventCommand& command);
// Each scalar moves through its own typed transfer, so the swapped modes reverse
// scalar by scalar and never the field order.
void SerializeEventCommand(EventCommand& command, CArchive& ar);
