/*
 * Empties and reads the story script, whose steps take 24 bytes each in the order Serialize lists
 * them.
 */
#include "game/data/StoryAdvanceData.h"

void CStoryAdvanceData::Reset() {
    storyId = -1;
    // Values follow the declaration order of CStoryStep, so a reordered field must move here too.
    for (CStoryStep& s : steps) s = {0xFFFF, -1, -1, -1, -1, -1, {-1, -1}, 0xFFFF, -1, 0xFFFF, 0xFF, 0xFF};
}

void CStoryAdvanceData::Serialize(CArchive& ar) {
    for (CStoryStep& s : steps)
        SerializeFields(ar, s.word0, s.group, s.step, s.triggerKind, s.triggerArgument, s.commandKind, s.commandArguments,
                        s.word8, s.followUp, s.followUpArgument, s.chainEnd, s.byte23);
}

bool CAllStoryAdvanceData::ReadAll(CArchive& ar, bool append) {
    return ReadNestedRecords(ar, append, [](CStoryAdvanceData& record, std::uint32_t index) {
        // The id is not in the stream, so it is set from the sub-file index.
        record.storyId = static_cast<std::int32_t>(index);
    });
}

// The instances of the tables declared in the header.
template class IAllDataBase<CStoryAdvanceData, std::int32_t, 1, 1>;
