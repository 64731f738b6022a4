#pragma once
// Bring-up and teardown of the devices under the application: the start-up probes,
// the engine system object in the first process block, the graphics lock, and the
// window mode chosen at singleton creation. The graphics and sound devices and
// their heaps join when those devices exist.

// The probes that come before anything else; false ends start-up.
bool PrepareDevices();
// Large memory: 3 GB or more of physical memory, or a machine that cannot say.
void DetectLargeMemory();
// The game's own accessory kinds, registered by InitDevices beside the engine's before
// any shader library is read (the game installs it; null: none).
void SetGameShaderAccessoryRegistration(void (*registration)());
// Every accessory kind a shader library record may name, the engine's and the game's
// installed ones, before the first shader is built (InitDevices calls it; a renderer
// built without the program calls it too).
void RegisterShaderAccessories();
// False when the engine system object cannot be made.
bool InitDevices();
// Only while the engine system object exists: the graphics lock, then the object.
void ReleaseDevices();
void ReleaseDirectInput();
bool SetupWindowMode();
