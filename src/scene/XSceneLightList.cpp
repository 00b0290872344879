/*
 * Keeps the lights in two parallel pairs of lists: AddLight appends a light both to its XLight
 * list and to the matching XRenderLight list, so each pair holds the same lights in the same
 * order. Rebuild starts from empty lists and picks the shadow light from the area; later
 * AddLightsOf calls append until the next Clear and leave the shadow light as it was.
 */
#include "scene/XSceneLightList.h"

#include "objects/XObjectMgr.h"
#include "scene/XAreaBase.h"
#include "scene/XLight.h"

namespace {

// Returns false so that the walk goes on to the next light, where FindShadowCaster returns true to
// end it at the first match.
bool CollectLight(XSceneObject* object, void* list)
{
    XLight* light = XCast<XLight>(object);
    // Lights held by attachments come with the attachments; these are the placed ones.
    if (light && light->GetParentMgr())
        static_cast<XSceneLightList*>(list)->AddLight(light);
    return false;
}

struct ShadowSearch {
    XLight* found = nullptr;
};

bool FindShadowCaster(XSceneObject* object, void* search)
{
    XLight* light = XCast<XLight>(object);
    if (light && light->CastsShadow()) {
        static_cast<ShadowSearch*>(search)->found = light;
        return true;
    }
    return false;
}

}  // namespace

XSceneLightList::XSceneLightList()
{
    m_directional.Reserve(8);
    m_other.Reserve(4);
    m_renderLights[0].Reserve(8);
    m_renderLights[1].Reserve(4);
}

XSceneLightList::~XSceneLightList() = default;

void XSceneLightList::Clear()
{
    m_directional.Clear();
    m_other.Clear();
    m_renderLights[0].Clear();
    m_renderLights[1].Clear();
    m_shadowLight = nullptr;
}

void XSceneLightList::AddLight(XLight* light)
{
    if (!light)
        return;
    const bool directional = light->IsDirectional();
    (directional ? m_directional : m_other).Add(light);
    m_renderLights[directional ? 0 : 1].Add(light);
}

const TArray<const XRenderLight*>& XSceneLightList::GetRenderLights(int list) const
{
    return m_renderLights[list == 0 ? 0 : 1];
}

const XRenderLight* XSceneLightList::GetMainRenderLight() const
{
    return m_shadowLight;
}

void XSceneLightList::AddLightsOf(XSceneObject& objects)
{
    objects.ForEachObject(CollectLight, this, 0, TypeId::XLight);
}

void XSceneLightList::Rebuild(XAreaBase* area)
{
    Clear();
    if (!area)
        return;
    AddLightsOf(area->GetObjects());
    ShadowSearch search;
    area->GetLights().ForEachObject(FindShadowCaster, &search, 0, TypeId::XLight);
    if (!search.found) {
        // The list was filled just above, so lights added after Rebuild are not considered for the
        // shadow maps.
        for (XLight* light : m_directional) {
            if (light->CastsShadow()) {
                search.found = light;
                break;
            }
        }
    }
    m_shadowLight = search.found;
}
