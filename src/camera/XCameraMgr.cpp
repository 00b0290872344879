#include "camera/XCameraMgr.h"

XCameraMgr::XCameraMgr() = default;

XCameraMgr::~XCameraMgr() = default;
