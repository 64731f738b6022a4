#pragma once
// The action module classes of the actor kinds. Their behaviour comes with the
// actions' own work; until then each keeps the base answers (the motion-node variants
// those of the motion-node controller).
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/AttractionAction.h"
#include "game/action/actions/BeamAction.h"
#include "game/action/actions/BlowInvolveAction.h"
#include "game/action/actions/BoomerangAction.h"
#include "game/action/actions/CloneActions.h"
#include "game/action/actions/CrowdAction.h"
#include "game/action/actions/CursorAction.h"
#include "game/action/actions/CurveActions.h"
#include "game/action/actions/DisplayController.h"
#include "game/action/actions/DualBreakerAction.h"
#include "game/action/actions/FallArrowAction.h"
#include "game/action/actions/FadeAction.h"
#include "game/action/actions/HomingAction.h"
#include "game/action/actions/ItemAction.h"
#include "game/action/actions/LockOnAction.h"
#include "game/action/actions/OrbitalManeuverAction.h"
#include "game/action/actions/RankAndFileController.h"
#include "game/action/actions/RulerStoneAction.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MultiAttackAction.h"
#include "game/action/actions/TalkController.h"
#include "game/action/actions/ThunderboltAction.h"
#include "game/action/actions/TrapFieldAction.h"

class CVeskModuleActionMotNodePlayer : public CVeskModuleActionMotNode {};

