#pragma once
// The world map's scene in the running program: pad 0, the system sounds and sound
// effects, the battle environment's flags, view 0's stage environment and the
// world-map events and talks, the map's picture loads on the scheduler, the screen
// fade, the messages in the camp's message window and the HUD's conversation box, and
// the start question on the camp's yes/no window, view 0's world-map camera, the map
// effects by handle, and the cursor actor as the map's marker. Without a camera
// manager, an effect manager or the actors the map runs through without waiting.
class IWorldMapScene;

IWorldMapScene& GetGameWorldMapScene();
// At the program's end: a read still running (a still chosen just before the map
// closed) is waited for, then the map's pictures are let go.
void ReleaseWorldMapScene();
