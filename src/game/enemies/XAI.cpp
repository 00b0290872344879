#include "game/enemies/XAI.h"

XAI::XAI() = default;

XAI::~XAI() = default;
