/*
 * Resets and stores the records for music, movie cues, captions and help pages, and runs two
 * searches over loaded tables: a random pick among flagged music and the page span of a help
 * topic.
 */
#include "game/data/MusicFixData.h"

#include "source/system/Random.h"

void CBgmFixData::Reset() {
    id = -1;
    byte1 = 0;
    kind = 255;
    randomPick = 0;
}

void CBgmFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, byte1, kind, randomPick); }

std::int32_t CAllBgmFixData::PickRandomBgm() const {
    // Holds the ids of the flagged records; the n < 100 test below keeps the writes inside it.
    std::int32_t list[100];
    std::int32_t n = 0;
    for (const CBgmFixData& r : *this)
        if (r.id >= 0 && r.randomPick != 0 && n < 100) list[n++] = r.id;
    // Leaves before the draw, so RandomInt is not asked to choose among zero pieces.
    if (n == 0) return -1;
    const std::uint32_t pick = RandomInt(n);
    return list[pick < 100 ? pick : 0];
}

void CMovieFixData::Reset() {
    cueTime = -1;
    movie = listOrder = variantMovie = musicId = fadeFrames = -1;
    cueKind = -1;
    volumePercent = 100;
}

void CMovieFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, cueTime, movie, listOrder, variantMovie, musicId, fadeFrames, cueKind, volumePercent);
}

void CMoviecapFixData::Reset() {
    startTime = endTime = 0;
    movie = versionFilter = -1;
}

void CMoviecapFixData::Serialize(CArchive& ar) { SerializeFields(ar, startTime, endTime, movie, versionFilter); }

void CCutInHelpFixData::Reset() {
    topic = -1;
    layout = 255;
    picture = -1;
}

void CCutInHelpFixData::Serialize(CArchive& ar) { SerializeFields(ar, topic, layout, picture); }

bool CAllCutInHelpFixData::FindTopicPages(std::uint32_t topic, std::int32_t* first, std::int32_t* count) const {
    *first = -1;
    *count = 0;
    // The outputs are already -1 and 0 here, so a refused topic leaves them defined.
    if (topic > 49) return false;
    for (auto it = Begin(); !(it == End()); ++it) {
        // An empty topic of -1 becomes 255 and fails the range test.
        const auto t = static_cast<std::uint8_t>(it->topic);
        if (t >= 50 || t != topic) continue;
        // First is a table index, while the count covers matches anywhere in the table, so the two
        // describe a run only if a topic's pages are stored next to each other.
        if (*first == -1) *first = it.Index();
        ++*count;
    }
    // A valid topic without pages also answers true, with first -1 and count 0.
    return true;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CBgmFixData, std::int32_t, 100, 100>;
template class IAllDataBase<CCutInHelpFixData, std::int32_t, 100, 100>;
template class IAllDataBase<CMovieFixData, std::int32_t, 150, 150>;
template class IAllDataBase<CMoviecapFixData, std::int32_t, 2000, 2000>;
