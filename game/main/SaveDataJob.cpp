#include "game/main/SaveDataJob.h"

bool CSaveDataJob::IsBusy() { return false; }
