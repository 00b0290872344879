#include "scene/XSceneWin32.h"

#include "core/XGlobalManagers.h"

XSceneWin32::XSceneWin32() = default;

XSceneWin32::~XSceneWin32()
{
    if (g_pParty == &m_Party)
        g_pParty = nullptr;
}

void XSceneWin32::Initialize()
{
    g_pParty = &m_Party;
}
