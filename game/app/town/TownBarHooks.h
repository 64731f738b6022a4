#pragma once
// What the camp's bar tells the town manager: the seat of the member its second
// follower walks to. The other notices of the bar have no town rule yet.
void InstallTownBarHooks();
void RemoveTownBarHooks();
