/*
 * Builds two packed containers of compressed walk motions and a block of blank event records, then
 * hands the three to the sink. Each motion starts as the same walk cycle. The writes are chained,
 * so the first one the sink refuses skips the rest and makes the result false.
 */
#include "tools/datagen/MotionPacks.h"

#include "tools/datagen/CharacterModel.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/fixtures/ChunkedZlibWriter.h"
#include "tools/fixtures/G2aWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

namespace datagen {

namespace {

std::vector<std::uint8_t> PackedMotion(const fixtures::G2aMotion& motion) {
    const fixtures::Bytes file = fixtures::WriteG2a(motion);
    return fixtures::BuildChunkedZlib(file.data(), file.size(), 0x10000);
}

} // namespace

bool WriteMotionPacks(EntrySink& sink) {
    fixtures::PackedContainerWriter main(0);
    for (std::uint32_t i = 0; i < kMainPackMotionCount; ++i) {
        // A fresh cycle each turn keeps the factors from compounding: motions 0 to 3 get 1, 2, 3
        // and 4 times the walk's rate, motion 4 gets 1.5.
        fixtures::G2aMotion motion = CharacterWalkCycle();
        // The others differ only in pace; the run strides half as quick again as the walk.
        motion.frameRate = motion.frameRate * (i == kRunMotion ? 1.5f : static_cast<float>(i + 1));
        main.Add(PackedMotion(motion));
    }
    fixtures::PackedContainerWriter secondary(0);
    secondary.Add(PackedMotion(CharacterWalkCycle()));
    // Event records of 192 bytes: no effects (categories 0xFF).
    std::vector<std::uint8_t> events(192 * kCommonEventCount, 0);
    // The second record's two category bytes lie at 367 and 373.
    for (std::uint32_t i = 0; i < kCommonEventCount; ++i) events[192 * i + 175] = events[192 * i + 181] = 0xFF;
    return sink.PutRaw(Writer::MotionPacks, kMainMotionPackId, main.Build()) &&
           sink.PutRaw(Writer::MotionPacks, kSecondaryMotionPackId, secondary.Build()) &&
           sink.PutRaw(Writer::CommonEvents, kCommonEventFileId, events);
}

} // namespace datagen
