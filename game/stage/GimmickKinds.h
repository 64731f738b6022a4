#pragma once
// The creators of the breakable, hazard, device, appearing, effect, healing, attack-point
// and tower kinds, put into the gimmick creator table before a stage is loaded.
void RegisterStageGimmickKinds();
