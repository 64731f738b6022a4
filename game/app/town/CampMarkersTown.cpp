#include "game/app/town/CampMarkersTown.h"

#include "game/app/town/TownServices.h"
#include "game/ui/camp/CampMarkers.h"

namespace {

// The services are plain functions: the layer they reach is the one bound last.
CCampMarkerLayer* g_townMarkerLayer = nullptr;

} // namespace

void BindTownMarkers(STownServices& services, CCampMarkerLayer* layer) {
    g_townMarkerLayer = layer;
    services.showMarker = [](std::int32_t character) {
        if (g_townMarkerLayer != nullptr) g_townMarkerLayer->AddNotice(character, CCampMarkerLayer::kStoryNotice);
    };
    services.hideMarker = [](std::int32_t character) {
        if (g_townMarkerLayer != nullptr) g_townMarkerLayer->RemoveNotice(character, true);
    };
}
