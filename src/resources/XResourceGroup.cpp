/*
 * Forwards loading and releasing to the manager under one group id. The id doubles as the created
 * flag, so a released group can be created again under the name it kept.
 */
#include "resources/XResourceGroup.h"

#include "resources/XResourceMgr.h"

XResourceGroup::XResourceGroup() : m_manager(XResourceMgr::GetInstance()) {}

XResourceGroup::XResourceGroup(XResourceMgr& manager) : m_manager(manager) {}

XResourceGroup::~XResourceGroup()
{
    if (m_id != 0)
        Unload();
}

void XResourceGroup::Create()
{
    if (m_id == 0)
        m_id = m_manager.CreateGroup(m_name.GetText());
}

void XResourceGroup::Begin(const char* name)
{
    // A name passed while the group has an id is ignored; the existing group just becomes current.
    if (m_id == 0) {
        m_name = name;
        Create();
    }
    m_manager.SetCurrentGroup(m_id);
}

void XResourceGroup::End()
{
    m_manager.SetCurrentGroup(0);
}

void* XResourceGroup::LoadResource(int kind, const char* name, int pathKind, const char* extra)
{
    Create();
    m_manager.SetCurrentGroup(m_id);
    void* resource = m_manager.LoadResource(kind, name, pathKind, extra, nullptr);
    // No group stays current, even one a caller chose with Begin.
    m_manager.SetCurrentGroup(0);
    return resource;
}

void XResourceGroup::Unload()
{
    m_manager.ReleaseGroup(m_id, false);
    m_id = 0;
}

bool XResourceGroup::Release(bool force)
{
    if (m_id == 0)
        return false;
    if (!m_manager.ReleaseGroup(m_id, force))
        return false;
    m_id = 0;
    return true;
}

bool XResourceGroup::HasResources() const
{
    return m_manager.GroupHasResources(m_id);
}
