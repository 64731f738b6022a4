#include "source/system/DirectoryExists.h"

#include "platform/UserFolders.h"

// A probe that changed the current folder and back would move every relative path
// of the other threads (the data archive is opened relative to it) for a moment: the
// folder is looked at, never entered.
bool DirectoryExists(const char* path) { return path && plat::FolderExists(path); }
