#include "render/XDecalMgr.h"

XDecalMgr::XDecalMgr() = default;

XDecalMgr::~XDecalMgr() = default;
