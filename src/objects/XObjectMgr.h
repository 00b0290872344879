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
//
// Spawning adds children at run time, by name: an emitter of a particle definition, an
// effector, or whatever the mesh table (XMeshLookup) knows by that name (a placed mesh of a
// mesh object, else an emitter). A name that names nothing spawns nothing and answers null.
// The spawned kinds are created by type id and set up through XSceneObject::InitSpawn, so
// their classes must be registered.
// Game thread only.

#include "objects/XSceneObject.h"
#include "objects/XTraitCollection.h"

struct XPlacement;
struct XSpawnSetup;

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
    // Deletes the sub-manager and what it holds; the next GetSubMgr makes a new one.
    void DeleteSubMgr() { m_subMgr.Reset(); }

    // spawning
    // A new emitter of the definition 'effectName' at the placement, named after it, added as
    // a child and not activated; null when the definition cannot be loaded. 'index' is its
    // upgrade level.
    XSceneObject* CreateEmitter(const char* effectName, const XPlacement& placement, int index, int boneTraversal);
    // CreateEmitter, then activated; an emitter left without its definition is destroyed again.
    XSceneObject* SpawnEmitter(const char* effectName, const XPlacement& placement, int index, int boneTraversal);
    XSceneObject* SpawnEmitterDefault(const char* effectName, const XPlacement& placement, int index);
    // A new effector at the placement for the particles 'name', with gravity 'value', added
    // as a child.
    XSceneObject* CreateEffector(const XPlacement& placement, const char* name, float value);
    // A new object of the type id, set up from 'setup' and added as a child, not activated;
    // null when the id has no registered class or the object refuses the setup.
    XSceneObject* CreateSpawned(int typeId, const XSpawnSetup& setup);
    // A placed mesh of the mesh object 'name', set up from it and activated, or else an
    // emitter of the definition 'name' (SpawnEmitterDefault); null for an empty name or one
    // that names neither.
    XSceneObject* SpawnObject(const char* name, const XPlacement& placement, int index);

protected:
    // A walk over the children in progress: the node it visits next. Walks nest (a child's
    // update may destroy children of this manager while an outer walk stands on them), so a
    // child removed here moves every cursor that points at it on to its successor.
    struct ChildWalk {
        ChildList::Node* next = nullptr;
        ChildWalk* outer = nullptr;
    };
    // Visits every child in order until 'visit' answers true; a visited child may destroy
    // itself or any other child of this manager.
    template <class Visit>
    bool ForEachChild(Visit visit);
    void RemoveChildNode(ChildList::Node* node);

    XTraitList<XSceneObject> m_children;
    TAutoPtr<XObjectMgr> m_subMgr;
    ChildWalk* m_walks = nullptr;
};
