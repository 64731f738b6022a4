#pragma once
// Brings the current game data in line with the downloadable content present: costumes
// unlocked, weapons and items placed in their bags, the content's battle-scenario
// states kept or reset, and the manager's unseen markers cleared for content the
// player already had. Each answers true.
class DlcMgr;

bool SyncDownloadCostumes(DlcMgr& manager);
bool SyncDownloadWeapons(DlcMgr& manager);
bool SyncDownloadItems(DlcMgr& manager);
