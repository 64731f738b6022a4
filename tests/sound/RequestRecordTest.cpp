// The requests' record a long session fills: the music front end's record of the sound
// library's update, asked for every frame, stays within its capacity and keeps the newest
// whole lines; a line longer than the record keeps its end.
#include "sound/MusicRequests.h"
#include "sound/RequestRecord.h"

#include <gtest/gtest.h>

#include <string>

TEST(RequestRecord, AnHourOfFramesKeepsTheRecordWithinItsCapacityAndItsNewestLines) {
    ResetMusicRequests();
    // An hour at 60 frames a second, each frame asking for the library's update.
    for (int frame = 0; frame < 60 * 60 * 60; ++frame) UpdateSoundLibrary();
    PlaySystemSE(7);
    const std::string record = RecordedMusicRequests();
    EXPECT_LE(record.size(), CRequestRecord::kCapacity);
    EXPECT_GE(record.size(), CRequestRecord::kCapacity / 2) << "only the oldest half goes";
    EXPECT_EQ(record.rfind("UpdateSoundLibrary\nPlaySystemSE 7\n"), record.size() - 34) << "the newest lines kept";
    EXPECT_EQ(record.rfind("UpdateSoundLibrary\n", 0), 0u) << "the record starts on a whole line";
    ResetMusicRequests();
    EXPECT_EQ(RecordedMusicRequests(), "");

    CRequestRecord one;
    one.Add("first");
    std::string longLine(CRequestRecord::kCapacity + 10, 'a');
    longLine.back() = 'z';
    one.Add(longLine.c_str());
    const std::string kept = one.Read();
    EXPECT_EQ(kept.size(), CRequestRecord::kCapacity);
    EXPECT_EQ(kept.substr(kept.size() - 2), "z\n");
    EXPECT_EQ(kept.find("first"), std::string::npos);
}
