#pragma once
// Music properties, the music cues of movies, movie captions (one table for the
// Latin-script languages, one for the others) and the pages of the battle help topics.
// None holds text: caption and help texts are rows of text tables numbered by index.
#include "game/data/FixTable.h"

#include <cstdint>

struct CBgmFixData {
    static constexpr std::uint32_t kStoredSize = 4;
    std::int8_t id; // 0..99
    std::uint8_t byte1;
    std::uint8_t kind; // 1: treated specially by sound and battle
    std::uint8_t randomPick;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

extern template class IAllDataBase<CBgmFixData, std::int32_t, 100, 100>;
class CAllBgmFixData final : public IAllDataBase<CBgmFixData, std::int32_t, 100, 100>, public ISingleton<CAllBgmFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CBgmFixData, std::int32_t, 100, 100>::Exists;
public:
    const char* GetName() const override { return "CAllBgmFixData"; }
    // A random one of the pieces flagged for random pick; -1 when there is none.
    std::int32_t PickRandomBgm() const;
};

// One music cue of one movie; several cues share a movie.
struct CMovieFixData {
    static constexpr std::uint32_t kStoredSize = 16;
    std::int32_t cueTime; // negative: never fires
    std::int16_t movie;   // 0..149
    std::int16_t listOrder;
    std::int16_t variantMovie; // -1 none
    std::int16_t musicId;
    std::int16_t fadeFrames;
    std::int8_t cueKind;
    std::uint8_t volumePercent;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return movie; }
};

// Caption timings; no id: every record files under 0 and is read by index.
struct CMoviecapFixData {
    static constexpr std::uint32_t kStoredSize = 12;
    std::uint32_t startTime;
    std::uint32_t endTime;
    std::int16_t movie; // 0..69
    std::int16_t versionFilter; // 0 the movie itself, 1 its variant, else both

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return 0; }
    bool IsAccepted() const { return movie >= 0 && movie <= 69; }
};

// One help page; no id.
struct CCutInHelpFixData {
    static constexpr std::uint32_t kStoredSize = 3;
    std::int8_t topic; // 0..49
    std::uint8_t layout; // 1: wide text without a picture
    std::int8_t picture; // negative: none

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return 0; }
    bool IsAccepted() const { return topic >= 0 && topic <= 49; }
};

extern template class IAllDataBase<CCutInHelpFixData, std::int32_t, 100, 100>;
class CAllCutInHelpFixData final : public IAllDataBase<CCutInHelpFixData, std::int32_t, 100, 100>,
                                   public ISingleton<CAllCutInHelpFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CCutInHelpFixData, std::int32_t, 100, 100>::Exists;
public:
    const char* GetName() const override { return "CAllCutInHelpFixData"; }
    // The first page and the number of pages of a topic; false for a topic above 49.
    bool FindTopicPages(std::uint32_t topic, std::int32_t* first, std::int32_t* count) const;
};

OVT_FIX_TABLE(CAllMovieFixData, CMovieFixData, 150, 150);
OVT_FIX_TABLE(CAllMoviecapFixData, CMoviecapFixData, 2000, 2000);
OVT_FIX_TABLE(CAllMoviecapEngFixData, CMoviecapFixData, 2000, 2000);
