#pragma once
// The render manager's stage categories hold stage model and stage cloth lists, whose
// kinds the render layer below the stage cannot name, and a pool of stage model objects
// a frame: the program installs their makers.
void InstallStageDisplayLists();
void RemoveStageDisplayLists();
