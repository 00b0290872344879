#include "game/actors/XGun.h"

#include "scene/XPlacedObjectMesh.h"

void XGun::SetOwner(XCombatant* owner, bool)
{
    m_owner = owner;
}

void XGun::PlayAnimation(const char* name)
{
    if (m_gunMesh)
        m_gunMesh->PlayAnimation(name);
}
