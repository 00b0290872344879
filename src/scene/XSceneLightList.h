#pragma once
// XSceneLightList, the lights that reach the current area: the directional lights, the point
// and spot lights, and the light that casts the shadow maps. The scene rebuilds it from the
// current area on every update and area change, and adds the lights of the party and of
// spawned objects when a frame is drawn. It refers to lights, never owns them. The engine
// creates it in its second creation step and deletes it at teardown.
// The rendering core's light selection walks the same lists as XRenderLight (list 0 the
// directional lights, list 1 the others) and takes the shadow light as the main light.
// Game thread only; reached through g_pSceneLightList.

#include "core/TArray.h"

class XAreaBase;
class XRenderLight;
class XLight;
class XObjectMgr;
class XSceneObject;

class XSceneLightList {
public:
    XSceneLightList();
    virtual ~XSceneLightList();
    XSceneLightList(const XSceneLightList&) = delete;
    XSceneLightList& operator=(const XSceneLightList&) = delete;

    void Clear();
    // Empties the lists and fills them from the area's objects; the shadow light is the first
    // shadow-casting light of the area's "Lights", else the first such directional light.
    void Rebuild(XAreaBase* area);
    // The lights reached from 'objects' (lights held directly by a manager).
    void AddLightsOf(XSceneObject& objects);
    void AddLight(XLight* light);

    const TArray<XLight*>& GetDirectional() const { return m_directional; }
    const TArray<XLight*>& GetOther() const { return m_other; }
    XLight* GetShadowLight() const { return m_shadowLight; }

    // List 0: the directional lights, any other list: the point and spot lights.
    const TArray<const XRenderLight*>& GetRenderLights(int list) const;
    const XRenderLight* GetMainRenderLight() const;

private:
    TArray<XLight*> m_directional;
    TArray<XLight*> m_other;
    XLight* m_shadowLight = nullptr;
    // The two lists again, as the rendering core reads them.
    TArray<const XRenderLight*> m_renderLights[2];
};
