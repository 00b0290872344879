#include "fx/XParticleMgr.h"

XParticleMgr::XParticleMgr() = default;

XParticleMgr::~XParticleMgr() = default;
