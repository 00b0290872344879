#include "script/XScript.h"

void XScript::Init(XSceneObject*, bool start)
{
    // No object has a script bundle yet, so there is nothing to load.
    if (start)
        Close();
}

void XScript::Close()
{
    m_owner = nullptr;
}

void XScript::Resume()
{
}
