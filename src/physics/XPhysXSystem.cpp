#include "physics/XPhysXSystem.h"

XPhysXSystem::XPhysXSystem() = default;

XPhysXSystem::~XPhysXSystem() = default;
