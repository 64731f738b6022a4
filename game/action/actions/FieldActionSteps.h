#pragma once
// Steps the small field actions share: their common parameter words, heights held in
// the world's range and the full ground placement under a ceiling.
#include <cstdint>

class CVeskModulePositionBase;
class CVeskModuleStatusBase;

// Common word n (block 2) as a float; 0 without the parameter blocks.
float FieldCommonWord(std::uint32_t word);
// y held in [0, 30000].
float ClampFieldHeight(float y);
// The ground and ceiling placement with the ground offset, as the attack objects use.
void PlaceOnGroundUnderCeiling(CVeskModulePositionBase* position, float offset);
// The scale value of the body-model record (tenths, as a factor); 1.0 without the
// record or its table.
float BodyModelScaleOf(std::int32_t modelId);
// The mark-word requests crowds and display units obey: bits 0 and 1 are cleared,
// bit 4 hides and freezes the actor, bit 5 (after it) shows it again.
void ServeShowHideMarks(CVeskModuleStatusBase* status);
