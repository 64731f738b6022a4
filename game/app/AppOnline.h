#pragma once
// The online layer as the battle world keeps it for the whole run: the manager in a
// block of the main heap and the census, created with the singletons, updated once
// per frame step and shut down with the singletons.
bool CreateOnlineLayer();
void UpdateOnlineLayer();
void DestroyOnlineLayer();
