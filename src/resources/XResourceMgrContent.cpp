// Content loading by region, area and interface: the units the rest of the engine loads in.
#include "core/XResourcePaths.h"
#include "core/XTrace.h"
#include "resources/XResourceArchive.h"
#include "resources/XResourceMgr.h"

namespace {

// A null 'b' equals nothing, not even an empty name.
bool EqualsNoCase(const XString& a, const char* b)
{
    return b && a.CompareNoCase(b) == 0;
}

}  // namespace

void XResourceMgr::SetLooseFrameTick(XLoadingTick tick, void* context)
{
    m_looseFrameTick = tick;
    m_looseFrameContext = context;
}

// Set the sink before particles are loaded. A definition is listed as handed over even while no
// sink is set, and a sink installed later is not given the ones already listed.
void XResourceMgr::SetParticleSink(XParticleSink sink, void* context)
{
    m_particleSink = sink;
    m_particleSinkContext = context;
}

void XResourceMgr::LooseFrame()
{
    if (m_looseFrameTick)
        m_looseFrameTick(m_looseFrameContext);
}

// Stricter than LoadGroupFromArchive, for which a group the archive lacks is a success with
// nothing to load. Looking the group up first lets the region, area and interface loads report a
// missing one as false.
bool XResourceMgr::LoadGroupChecked(const char* groupName, int reader, const char* archiveName)
{
    XResourceArchive* archive = GetArchive(reader, archiveName);
    if (!archive) {
        TraceMessage("Group %s: the archive is not open", groupName);
        return false;
    }
    if (!archive->FindGroupByName(groupName)) {
        TraceMessage("Group %s is not in the archive", groupName);
        return false;
    }
    return LoadGroupFromArchive(groupName, reader, archiveName);
}

bool XResourceMgr::LoadGlobalResources()
{
    // In archive mode there is no list to read here, so this succeeds without loading anything.
    if (m_archiveMode)
        return true;
    LoadResourceList(m_resourceLists.GetGlobal());
    LinkMeshLods();
    return true;
}

bool XResourceMgr::LoadRegionResources(const char* region)
{
    // Stored before anything is loaded and kept even if the load fails, because area loads build
    // their names from it. The region therefore has to be requested before its areas.
    m_currentRegion = region ? region : "";
    if (m_archiveMode) {
        // Region "north" asks for the group "north_common".
        XString group(m_currentRegion);
        group += "_common";
        return LoadGroupChecked(group.GetText(), ARCHIVE_MAIN, nullptr);
    }
    for (int i = 0; i < m_resourceLists.GetRegionCount(); ++i) {
        const XResourceRegion& record = m_resourceLists.GetRegion(i);
        // The first region of that name wins, and only its common list is loaded; its area lists
        // wait for LoadAreaResources. A null region matches none and answers false.
        if (EqualsNoCase(record.name, region)) {
            LoadResourceList(record.common);
            return true;
        }
    }
    return false;
}

bool XResourceMgr::LoadRegionResourcesFromContentArchive(const char* region, const char* archiveName)
{
    // Leaves before the region name is changed, so a refused call does not redirect later area
    // loads.
    if (!m_archiveMode)
        return false;
    m_currentRegion = region ? region : "";
    XString group(m_currentRegion);
    group += "_common";
    return LoadGroupChecked(group.GetText(), ARCHIVE_CONTENT, archiveName);
}

void XResourceMgr::GetAreaGroupName(XString& out, const char* area) const
{
    // With region "north" and area "cave" the result is "north_cave"; a null area gives "north_".
    out = m_currentRegion;
    out += "_";
    out += area ? area : "";
}

bool XResourceMgr::LoadAreaResources(const char* area)
{
    if (m_archiveMode) {
        XString group;
        GetAreaGroupName(group, area);
        XString bins(group);
        bins += "_bins";
        // Both results are kept in variables before they are combined, so the "_bins" group is
        // requested even when the first one fails. For "north_cave" the second group is
        // "north_cave_bins".
        const bool main = LoadGroupChecked(group.GetText(), ARCHIVE_MAIN, nullptr);
        const bool binaries = LoadGroupChecked(bins.GetText(), ARCHIVE_MAIN, nullptr);
        // Runs after both groups, so that the meshes of either one are recorded when the levels of
        // detail are linked. It does nothing unless a group is current.
        LinkMeshLods();
        return main && binaries;
    }
    bool loaded = false;
    for (int i = 0; i < m_resourceLists.GetRegionCount(); ++i) {
        const XResourceRegion& record = m_resourceLists.GetRegion(i);
        if (!EqualsNoCase(record.name, m_currentRegion.GetText()))
            continue;
        // In the loose lists an area goes by its own name, without the region in front: "cave" and
        // "cave_bins".
        XString bins(area ? area : "");
        bins += "_bins";
        for (const TAutoPtr<XResourceList>& list : record.areas) {
            // The loop goes on after a match because the area and its "_bins" list are separate
            // entries. One of them is enough to answer true here, while archive mode needs both.
            if (EqualsNoCase(list->name, area) || EqualsNoCase(list->name, bins.GetText())) {
                LoadResourceList(*list);
                loaded = true;
            }
        }
        break;
    }
    LinkMeshLods();
    return loaded;
}

bool XResourceMgr::LoadAreaResourcesFromContentArchive(const char* area, const char* archiveName)
{
    if (!m_archiveMode)
        return false;
    XString group;
    GetAreaGroupName(group, area);
    XString bins(group);
    bins += "_bins";
    // As in LoadAreaResources, both groups are tried whatever the first one answers, here from the
    // mounted content archive.
    const bool main = LoadGroupChecked(group.GetText(), ARCHIVE_CONTENT, archiveName);
    const bool binaries = LoadGroupChecked(bins.GetText(), ARCHIVE_CONTENT, archiveName);
    LinkMeshLods();
    return main && binaries;
}

bool XResourceMgr::LoadInterfaceResources()
{
    if (m_archiveMode) {
        // Both groups are requested even if the textures fail. The loose branch below answers true
        // whatever its lists hold.
        const bool textures = LoadGroupChecked("interface_tex", ARCHIVE_MAIN, nullptr);
        const bool binaries = LoadGroupChecked("interface_bins", ARCHIVE_MAIN, nullptr);
        return textures && binaries;
    }
    for (int i = 0; i < m_resourceLists.GetHudCount(); ++i)
        LoadResourceList(m_resourceLists.GetHud(i));
    for (int i = 0; i < m_resourceLists.GetMenuCount(); ++i)
        LoadResourceList(m_resourceLists.GetMenu(i));
    return true;
}

void XResourceMgr::LoadResourceList(const XResourceList& list)
{
    struct Step {
        int list;
        int kind;
        int pathKind;
        bool frame;
    };
    // The rows run from top to bottom, so all textures of a list are loaded before its meshes and
    // particles. The two interface rows share a kind and differ only in the path kind.
    static const Step kSteps[] = {
        {RESOURCE_LIST_SKYBOX_TEXTURES, RESOURCE_SKYBOX_TEXTURE, RESOURCE_PATH_TEXTURES, true},
        {RESOURCE_LIST_CUBE_TEXTURES, RESOURCE_CUBE_TEXTURE, RESOURCE_PATH_TEXTURES, false},
        {RESOURCE_LIST_TEXTURES, RESOURCE_TEXTURE, RESOURCE_PATH_TEXTURES, true},
        {RESOURCE_LIST_INTERFACE_TEXTURES, RESOURCE_INTERFACE_TEXTURE, RESOURCE_PATH_INTERFACE_COMMON, true},
        {RESOURCE_LIST_LOCALIZED_INTERFACE_TEXTURES, RESOURCE_INTERFACE_TEXTURE, RESOURCE_PATH_INTERFACE, true},
        {RESOURCE_LIST_RTGS, RESOURCE_MESH, RESOURCE_PATH_RTGBIN, true},
        {RESOURCE_LIST_PARTICLES, RESOURCE_PARTICLE, RESOURCE_PATH_PARTICLES, true},
    };
    // Stands in until the engine has called SetPathState.
    static const XResourcePathState kDefaultPaths;
    const XResourcePathState& paths = m_paths ? *m_paths : kDefaultPaths;
    for (const Step& step : kSteps) {
        for (const XString& name : list.GetList(step.list)) {
            // Called ahead of the name check, so a name that is skipped still gives the tick a
            // chance to draw.
            if (step.frame)
                LooseFrame();
            // A name from the list that would climb out of the data root loads nothing.
            if (!IsContainedName(name.GetText())) {
                TraceMessage("Resource %s leaves the data folder", name.GetText());
                continue;
            }
            // Textures go to their handler by bare name and are recorded under it. Meshes and
            // particles are recorded under the full path built below, so releasing one by name
            // takes that path.
            if (step.kind != RESOURCE_MESH && step.kind != RESOURCE_PARTICLE) {
                LoadResource(step.kind, name.GetText(), step.pathKind);
                continue;
            }
            XPath path;
            if (!GetResourcePath(paths, path, step.pathKind, name.GetText(), RESOURCE_SUBFOLDER_MEDIA_PC))
                continue;
            if (step.kind == RESOURCE_MESH) {
                LoadResource(RESOURCE_MESH, path.GetText(), step.pathKind);
                continue;
            }
            void* definition = LoadResource(RESOURCE_PARTICLE, path.GetText(), step.pathKind, name.GetText());
            // The resource record owns the definition; the particle manager only lists it, once.
            if (definition && !m_listedParticles.Find(definition)) {
                m_listedParticles.Add(definition);
                if (m_particleSink)
                    m_particleSink(definition, m_particleSinkContext);
            }
        }
    }
}
