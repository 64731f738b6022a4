#pragma once
// The current user's folders: the documents folder (where saves and the log live)
// and the config home (where the settings store lives), and folder creation.
#include <cstdint>

namespace plat {

// The documents folder: the XDG_DOCUMENTS_DIR entry of the user's user-dirs.dirs,
// else $HOME/Documents. The folder need not exist yet. False when no path can be
// formed or it does not fit.
bool GetDocumentsFolder(char* out, std::uint32_t capacity);
// A non-null override is answered instead (tests); null restores the lookup.
void SetDocumentsFolderOverride(const char* path);

// $XDG_CONFIG_HOME when set and absolute, else $HOME/.config.
bool GetConfigHomeFolder(char* out, std::uint32_t capacity);

// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateFolderTree(const char* path);
bool FolderExists(const char* path);

} // namespace plat
