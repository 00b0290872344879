#include "game/actors/XAmmunitionMgr.h"

XAmmunitionMgr::XAmmunitionMgr() = default;

XAmmunitionMgr::~XAmmunitionMgr() = default;
