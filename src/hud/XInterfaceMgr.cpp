#include "hud/XInterfaceMgr.h"

XInterfaceMgr::XInterfaceMgr() = default;

XInterfaceMgr::~XInterfaceMgr() = default;
