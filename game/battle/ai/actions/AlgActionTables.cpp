#include "game/battle/ai/actions/AlgActionTables.h"

// Every code does nothing until its handler is filed here.
const SAlgActionTable AlgStartActionTable = {};
const SAlgActionTable AlgUpdateActionTable = {};
const SAlgActionTable AlgEndActionTable = {};
