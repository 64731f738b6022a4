#pragma once
// The render manager's stage categories hold stage model and stage cloth lists, whose
// kinds the render layer below the stage cannot name: the program installs their maker.
void InstallStageDisplayLists();
void RemoveStageDisplayLists();
