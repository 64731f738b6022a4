#pragma once
// View culling of the quad kinds (rows 0, 1 and 2 of the element table): every live
// particle inside the view widened by its extents is offered to the collector with its
// depth key; one outside is freed when the element's life flags ask for it.
#include <cstdint>

namespace fzgl {

class IEffectEngine;
class CEffectCamera;

void SharedCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);
void FreeSpriteCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);
void PlaneCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);

// The largest depth key a plane particle gets (0x3F7FFF38).
constexpr float kPlaneDepthKeyLimit = 0.99998808f;

} // namespace fzgl
