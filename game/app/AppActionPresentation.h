#pragma once
// The actor layer's way to the view scene director and the battle menu: created with
// the action system and removed after it, so no batch on "BackRead" outlives them.
void InstallAppActionPresentation();
void RemoveAppActionPresentation();
