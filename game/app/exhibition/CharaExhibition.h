#pragma once
// The character menus' showcase over the one exhibition and the actor layer's loader.
// Installed while the exhibition exists.
void InstallCharaExhibition(bool install);
