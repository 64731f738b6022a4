// Input: the bytes of one battle paragraph file. Whatever the loader files is run: the
// start-up and opening lists, then 60 battle steps of the other lists, so every tree
// and command list that passes the load's checks is read and executed in place.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/ParagraphManager.h"
#include "tools/fixtures/ParagraphFileWriter.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureFuzzSystemHeap(16u << 20);
    static CBattleEnv env;
    env.Reset();
    CBattleEnv::SetInstance(&env);
    CParagraphManager::Create();
    CParagraphManager* manager = CParagraphManager::GetInstance();
    if (manager == nullptr) return 0;
    manager->Init();
    // The commands write into the file: a copy of the input, word aligned.
    std::vector<std::int32_t> words = fixtures::ParagraphFileWriter::ToWords(fixtures::Bytes(data, data + size));
    (void)manager->LoadParagraphs(words.data(), size);
    manager->RunStartupParagraphs();
    manager->RunOpeningParagraphs();
    for (int step = 0; step < 60; ++step) {
        manager->Update();
        env.ApplyFlagMasks();
    }
    (void)manager->FindObjectiveTargetUnit();
    manager->Term();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ParagraphFileWriter w;
    const fixtures::Words always = w.Node(40, {});
    fixtures::Words tick;
    fixtures::ParagraphFileWriter::Append(tick, w.Command(230, {0, 0}));
    fixtures::ParagraphFileWriter::Append(tick, w.Command(270, {0}));
    w.Add(10, always, always, tick);
    w.Add(10000, always, always, w.Command(190, {0}));
    w.Add(9000, always, always, w.Command(50, {1}));
    w.Add(7000, fixtures::ParagraphFileWriter::AnyOf({w.Node(20, {0, 3, 3}), w.Node(500, {})}), always, w.Command(300, {0}));
    w.Add(500, fixtures::ParagraphFileWriter::AllOf({w.Node(10, {0, 0, 1, 3}), w.Node(80, {}, true)}), w.Node(30, {1, 0}),
          w.Command(310, {0}), w.Command(360, {1, 0}));
    seeds.push_back(w.Build());
    fixtures::ParagraphFileWriter small;
    small.Add(6000, small.Node(40, {}), small.Node(40, {}), small.Command(260, {1, 1}));
    seeds.push_back(small.Build());
}
