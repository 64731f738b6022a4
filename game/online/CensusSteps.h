#pragma once
// The statistics steps of the census. Each reports once per frame: 1 continue, 2 the
// step finished, 3 the census failed. The votes read the save's census area and
// would report each value at most once; with no service to send to they end at the
// send or finish stage.
#include <cstdint>

class CensusBase {
public:
    enum Result : std::int32_t { kContinue = 1, kFinished = 2, kFailed = 3 };
    virtual ~CensusBase() = default;
    virtual std::int32_t Step() = 0;
};

// Fails whenever the online manager exists and waits without one.
class CensusPrepare final : public CensusBase {
public:
    std::int32_t Step() override;
};

class CensusAllSlotValue final : public CensusBase {
public:
    std::int32_t Step() override;
    std::uint32_t m_phase = 0;
};

class CensusVoteBase : public CensusBase {
public:
    enum VoteState : std::uint32_t { kPrepare = 0, kSend = 1, kFinish = 2, kDone = 3 };
    std::int32_t Step() override;
    virtual std::int32_t Prepare() = 0;
    virtual std::int32_t Send();
    virtual std::int32_t Finish();

    std::uint32_t m_voteState = kPrepare;
    std::uint32_t m_item = 0;
    std::uint16_t m_firstVote = 0;
    std::uint16_t m_countToVote = 0;

protected:
    // The counted-items walk shared by the character and chapter votes.
    std::int32_t PrepareCounted(std::uint32_t used, std::uint32_t voted);
};

class CensusHeroGender final : public CensusVoteBase {
public:
    std::int32_t Prepare() override;
};

class CensusPlayTimeRange final : public CensusVoteBase {
public:
    std::int32_t Prepare() override;
};

class CensusBattleChara final : public CensusVoteBase {
public:
    std::int32_t Prepare() override;
};

class CensusChapterLost final : public CensusVoteBase {
public:
    std::int32_t Prepare() override;
};
