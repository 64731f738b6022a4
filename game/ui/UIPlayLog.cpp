#include "game/ui/UIPlayLog.h"

#include "game/ui/HeapInstance.h"

namespace {
CUIPlayLog* g_uiPlayLog = nullptr;
}

CUIPlayLog* CUIPlayLog::Create() { return CreateHeapInstance(g_uiPlayLog); }

void CUIPlayLog::Destroy() { DestroyHeapInstance(g_uiPlayLog); }

CUIPlayLog* CUIPlayLog::Get() { return g_uiPlayLog; }
