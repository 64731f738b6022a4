#pragma once
// The save-file worker reaches the player's key map ("inputmap.dat") only through this,
// so that save requests run, and are tested, with or without a pad manager: while none
// is installed the key-map steps of a request are skipped.

class IKeyMapStore {
public:
    // Loads "inputmap.dat" from `folder` (UTF-8, ending in '/') into the live key map;
    // an absent or unacceptable file gives the default map.
    virtual bool ReadKeyMapFile(const char* folder) = 0;
    // Writes the live key map to "inputmap.dat" in `folder`, replacing the file whole.
    virtual bool WriteKeyMapFile(const char* folder) = 0;

protected:
    ~IKeyMapStore() = default;
};

// Installed by the pad manager while it exists (null removes it). Any thread may ask.
void SetKeyMapStore(IKeyMapStore* store);
IKeyMapStore* GetKeyMapStore();
