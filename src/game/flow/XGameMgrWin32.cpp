#include "game/flow/XGameMgrWin32.h"

XGameMgrWin32::XGameMgrWin32() = default;

XGameMgrWin32::~XGameMgrWin32() = default;

void XGameMgrWin32::QuitLevel()
{
    m_nGameState = 0;
    m_bLevelOver = true;
}
