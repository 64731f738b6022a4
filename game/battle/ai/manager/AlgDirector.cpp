#include "game/battle/ai/manager/AlgDirector.h"

void CAlgDirector::Update(float /*dt*/) { m_threatQueryDone = false; }
