#include "app/XEngineInterfaceHost.h"

#include "app/XEngine.h"

bool XEngineInterfaceHost::IsWideScreen() const
{
    return m_engine.m_bWideScreen;
}
