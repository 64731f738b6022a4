#pragma once
// Whether a folder exists. Asked before the log and the save files create theirs.

// False for a null path or anything that is not a folder.
bool DirectoryExists(const char* path);
