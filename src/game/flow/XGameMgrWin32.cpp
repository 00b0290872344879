#include "game/flow/XGameMgrWin32.h"

XGameMgrWin32::XGameMgrWin32() = default;

XGameMgrWin32::~XGameMgrWin32() = default;
