#include "game/actors/XParty.h"

XParty::XParty() = default;

XParty::~XParty() = default;
