#pragma once
// Which threads step cloth. The cloth channel's workers step the actors' sets; the
// battle's step thread steps the stage's. Each thread says once what it is, and every
// set step is counted by the kind of set and by whether the thread that ran it is the
// one that kind belongs on, so a run shows that no set was stepped anywhere else (the
// recording thread, the main thread's draw, a posting thread without workers).
#include <cstdint>

namespace fzgl {

enum class EClothStepThread : std::uint32_t { Other = 0, ClothWorker = 1, BattleStep = 2 };

// For the calling thread, until it declares again (threads start as Other).
void DeclareClothStepThread(EClothStepThread role);
EClothStepThread CurrentClothStepThread();

// The calling thread stepped one set: a stage's (`stageSet`) or an actor's.
void RecordClothSetStep(bool stageSet);

// Since the process began.
struct S_CLOTH_STEP_THREADS {
    std::uint64_t actorOnWorkers = 0, actorElsewhere = 0;
    std::uint64_t stageOnBattleStep = 0, stageElsewhere = 0;
};
S_CLOTH_STEP_THREADS ReadClothStepThreads();

} // namespace fzgl
