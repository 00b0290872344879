#pragma once
// XObjectMgr, a scene object that owns an ordered list of child scene objects (the member
// "Objects") and forwards the scene-object protocol to them: activation, the update, drawing
// and the walk. Managers make up the whole object tree. A manager also has a sub-manager,
// created on first use, that holds objects spawned at run time; it is deactivated, drawn and
// (with WALK_SUB_MANAGERS) walked after the children.
//
// Children are appended by the list reader in file order (their parent is set once the
// manager's record has loaded) or by AddChild, and destroyed with the manager. A child may
// destroy itself (DeleteSelf) during its own update: the walks fetch the next child first.
// In a file, the children are an int32 count and that many object records, nested.
// Game thread only.

#include "objects/XSceneObject.h"
#include "objects/XTraitCollection.h"

class XObjectMgr : public XSceneObject {
    QDV_DECLARE_TYPE(XObjectMgr, TypeId::XObjectMgr)

public:
    using ChildList = TList<TAutoPtr<XSceneObject>>;

    XObjectMgr();
    ~XObjectMgr() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the scene-object protocol, forwarded
    void PostLoad() override;
    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void PostUpdate() override;
    void SetupPrimitives() override;
    bool ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId) override;

    // operations of managers
    virtual void RenderHudObjs();
    // Screens draw their fades here.
    virtual void RenderOverlay() {}
    // HUD managers and screens receive posted HUD events before their children.
    virtual void HandleHudEvent(int /*hudEvent*/, int /*argument*/) {}
    // Deactivates, unlinks and deletes a child of this manager; anything else is left alone.
    virtual void DestroyChild(XSceneObject* child);
    virtual void OnMessageBoxResult(int /*kind*/, int /*button*/) {}

    // children
    // The object's parent becomes this manager; the manager owns it from the call on.
    void AddChild(XSceneObject* object);
    // Deactivates and deletes every child in order, then the sub-manager.
    void ClearChildren();
    const ChildList& GetChildren() const { return m_children.Get(); }
    int GetChildCount() const { return m_children.Get().GetCount(); }
    // The sub-manager, created empty (with this manager as parent) on first use.
    XObjectMgr* GetSubMgr();
    // The sub-manager when it exists.
    XObjectMgr* PeekSubMgr() const { return m_subMgr.Get(); }

protected:
    XTraitList<XSceneObject> m_children;
    TAutoPtr<XObjectMgr> m_subMgr;
};
