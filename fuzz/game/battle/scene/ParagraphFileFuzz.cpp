// Input: the bytes of one battle paragraph file. Whatever the loader files is run: the
// start-up and opening lists, then 60 battle steps of the other lists, so every tree
// and command list that passes the load's checks is read and executed in place.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/render/CameraManager.h"
#include "game/stage/GimmickManager.h"
#include "tests/game/stage/GimmickStandIns.h"
#include "game/stage/StageEnvSystem.h"
#include "tools/fixtures/ParagraphFileWriter.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureFuzzSystemHeap(16u << 20);
    static CBattleEnv env;
    env.Reset();
    CBattleEnv::SetInstance(&env);
    // The stage's gimmicks (an event gimmick, a tower, an appearing gimmick), its time
    // of day and the camera stand by for the commands that reach them.
    static const SStandInGimmicks standIns({13, 45, 58});
    if (CGimmickManager::Instance() == nullptr && CGimmickManager::Create() && CGimmickManager::Instance()->Initialize()) {
        (void)CGimmickManager::Instance()->AddGimmick(45, 0, 0);
        (void)CGimmickManager::Instance()->AddGimmick(58, -1);
        (void)CGimmickManager::Instance()->AddGimmick(13, 1);
    }
    (void)CreateStageEnvSystem();
    CCameraManager::Create();
    if (CCameraManager* camera = CCameraManager::Get()) camera->Begin();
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
        if (CGimmickManager* gimmicks = CGimmickManager::Instance()) gimmicks->Update(1.0f / 60.0f);
        UpdateCameraManager();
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
    // The stage, camera and rout commands.
    fixtures::ParagraphFileWriter stage;
    fixtures::Words cmds;
    for (const fixtures::Words& c : {stage.Command(600, {0}), stage.Command(610, {0}), stage.Command(780, {30}),
                                     stage.Command(785, {1, 0}), stage.Command(790, {0, 1, 3}), stage.Command(890, {1}),
                                     stage.Command(830, {0, 1, 2, 3, 4, 5, 6, 7, 8}), stage.Command(850, {2}),
                                     stage.Command(710, {1, 2}), stage.Command(1830, {2})})
        fixtures::ParagraphFileWriter::Append(cmds, c);
    stage.Add(10, stage.Node(40, {}), stage.Node(40, {}), cmds);
    seeds.push_back(stage.Build());
}
