/*
 * Turns text lines into one raw entry per parameter block that has any words. The lines are all
 * checked and gathered into zero-filled arrays before the first block goes to the sink, so a bad
 * line fails with no block handed over. A refused entry stops the loop with earlier blocks already
 * passed on.
 */
#include "tools/datagen/ParameterWriter.h"

#include "game/data/GameParameterBlocks.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/ByteWriter.h"

#include <vector>

namespace datagen {

bool WriteParameterBlocks(const std::string& sourceFolder, EntrySink& sink) {
    std::vector<SourceLine> lines;
    std::string error;
    if (!ReadSourceLines(sourceFolder + "/parameters.txt", lines, error)) return sink.Fail(error);
    std::vector<std::vector<std::int32_t>> blocks(GameParameterBlocks::kBlockCount);
    // Tracked apart from the values, since a word explicitly set to 0 looks like one never given.
    std::vector<std::vector<bool>> given(GameParameterBlocks::kBlockCount);
    for (std::uint32_t b = 0; b < GameParameterBlocks::kBlockCount; ++b) {
        blocks[b].assign(GameParameterBlocks::GetBlockSize(b), 0);
        given[b].assign(GameParameterBlocks::GetBlockSize(b), false);
    }
    for (const SourceLine& line : lines) {
        std::int64_t block = 0;
        std::int64_t word = 0;
        std::int64_t value = 0;
        // A fourth field, starting with '#', names the word for the reader.
        const bool named = line.fields.size() == 4 && !line.fields[3].empty() && line.fields[3][0] == '#';
        // The order matters: the block number is range-checked before it indexes blocks for the
        // word's limit. In a 10-word block, word 9 is the last accepted.
        if ((line.fields.size() != 3 && !named) ||
            !ParseSourceNumber(line.fields[0], 0, GameParameterBlocks::kBlockCount - 1, &block) ||
            !ParseSourceNumber(line.fields[1], 0, static_cast<std::int64_t>(blocks[block].size()) - 1, &word) ||
            !ParseSourceNumber(line.fields[2], INT32_MIN, INT32_MAX, &value))
            return sink.Fail(line.where + ": expected block<TAB>word<TAB>value within the block's size");
        if (given[block][word]) return sink.Fail(line.where + ": word given twice");
        given[block][word] = true;
        blocks[block][word] = static_cast<std::int32_t>(value);
    }
    for (std::uint32_t b = 0; b < GameParameterBlocks::kBlockCount; ++b) {
        // Only a block of size 0 is skipped; one that no line mentions still goes out as zeros.
        if (blocks[b].empty()) continue;
        fixtures::ByteWriter out;
        for (const std::int32_t v : blocks[b]) out.I32(v);
        if (!sink.PutRaw(Writer::ParameterBlocks, GameParameterBlocks::GetBlockFileId(b), out.Take())) return false;
    }
    return true;
}

} // namespace datagen
