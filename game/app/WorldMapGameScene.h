#pragma once
// The world map's scene in the running program: pad 0, the system sounds and sound
// effects, the battle environment's flags, view 0's stage environment and the
// world-map events. What has no owner yet (the map's picture loads, the world-map
// camera, fades, talks, the message and question windows, effects, the marker actor)
// keeps the neutral answers, which let the map run through without waiting.
class IWorldMapScene;

IWorldMapScene& GetGameWorldMapScene();
