#pragma once
// Walks recorded words command by command by their lengths, as replay steps through
// a segment; replay's tests reuse it to read what recording wrote.
#include "engine/graphics/GraphicsCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gfxtest {

struct DecodedCommand {
    std::uint32_t op;
    std::vector<std::uint32_t> words; // the command word and its operands
    std::uint32_t High() const { return words[0] >> 16; }
    std::uint64_t Operand64(std::size_t at) const { return fzgl::GfxGet64(&words[at]); }
};

inline std::vector<DecodedCommand> DecodeWords(const std::uint32_t* begin, const std::uint32_t* end) {
    std::vector<DecodedCommand> out;
    while (begin < end) {
        const std::uint32_t length = fzgl::GfxCommandLength(begin, static_cast<std::uint64_t>(end - begin));
        if (length == 0) {
            ADD_FAILURE() << "no whole command at word 0x" << std::hex << *begin;
            break;
        }
        out.push_back({fzgl::GfxOpOf(*begin), std::vector<std::uint32_t>(begin, begin + length)});
        begin += length;
    }
    return out;
}

inline std::vector<std::uint32_t> OpsOf(const std::vector<DecodedCommand>& commands) {
    std::vector<std::uint32_t> ops;
    for (const DecodedCommand& c : commands) ops.push_back(c.op);
    return ops;
}

// The text the debug text writer drew: each drawn cell's glyph back to its character.
inline std::string DrawnText(const std::vector<DecodedCommand>& commands) {
    std::string text;
    for (const DecodedCommand& c : commands) {
        if (c.op != fzgl::kGfxDrawRect2D) continue;
        const int column = static_cast<int>(fzgl::GfxBitsFloat(c.words[5]) * 16.0f + 0.5f);
        const int row = static_cast<int>(fzgl::GfxBitsFloat(c.words[6]) * 8.0f + 0.5f);
        text += static_cast<char>(row * 16 + column);
    }
    return text;
}

} // namespace gfxtest
