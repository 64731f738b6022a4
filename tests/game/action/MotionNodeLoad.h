#pragma once
// How every motion-node controller test puts its nodes in place: the cartridge a test
// writes is read into its set, the controller bound to the set and initialised, and a
// node entered at a clock and an action step, with the request word cleared each time.
#include "game/action/actions/MotionNodeController.h"
#include "game/action/model/MotionCartridge.h"
#include "tools/fixtures/MotionCartridgeWriter.h"

#include <gtest/gtest.h>

inline ::testing::AssertionResult LoadMotionNodes(CVeskModuleActionMotNode& controller, CVeskMotionCartridgeData& set,
                                                  fixtures::Bytes& bytes,
                                                  const fixtures::MotionCartridgeWriter& writer) {
    bytes = writer.Build();
    if (!set.Read(bytes.data(), bytes.size(), CUnitKey{})) return ::testing::AssertionFailure() << "the cartridge is refused";
    controller.SetNodeSet(&set);
    controller.Init();
    controller.m_requestFlags = 0;
    return ::testing::AssertionSuccess();
}

inline void EnterMotionNode(CVeskModuleActionMotNode& controller, std::int32_t node, float clock, float step) {
    controller.StartNodeById(node, clock);
    controller.m_actionStep = step;
    controller.m_requestFlags = 0;
}
