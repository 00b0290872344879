/*
 * Defines the manager's constructor and destructor, both defaulted, out of line.
 */
#include "render/fx/XParticleMgr.h"

XParticleMgr::XParticleMgr() = default;

XParticleMgr::~XParticleMgr() = default;
