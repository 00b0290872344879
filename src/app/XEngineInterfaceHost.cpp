#include "app/XEngineInterfaceHost.h"

#include "app/XEngine.h"
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"

bool XEngineInterfaceHost::IsWideScreen() const
{
    return m_engine.m_bWideScreen;
}

const char16_t* XEngineInterfaceHost::GetLocalizedText(const char* key, bool hudTable) const
{
    if (!g_pEngine || !key)
        return nullptr;
    const XStringTableEntry* entry = (hudTable ? g_pEngine->m_HudTable : g_pEngine->m_DialogsTable).GetEntry(key);
    return entry ? entry->text.GetText() : nullptr;
}
