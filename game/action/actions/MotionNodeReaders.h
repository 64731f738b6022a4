#pragma once
// What the motion-node controller's running node offers the command assist and the
// effect modules: its branches (the node's links with their targets' commands) and
// cancel windows, and its effect event list with the clock and window flags. The action
// system installs both readers while it exists.
#include <cstdint>

class CVeskModuleActionBase;
struct SAssistUnit;
struct SAssistNode;
struct SEffectEventList;

// False for an action that is no motion-node controller or runs no node.
bool ReadMotionNodeAssist(const SAssistUnit& unit, SAssistNode* node);
bool ReadMotionNodeEffectEvents(const CVeskModuleActionBase* action, SEffectEventList* list);

// Installs both readers; removing takes out only readers still installed by this.
void InstallMotionNodeReaders();
void RemoveMotionNodeReaders();
