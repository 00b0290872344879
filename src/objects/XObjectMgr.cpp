/*
 * Runs a node of the scene tree that owns child objects and a lazily made sub-manager, and passes
 * scene-object calls on to them. Activation, update and drawing go through ForEachChild, which
 * links its cursor into the m_walks stack. Removal goes through RemoveChildNode, which repairs
 * those cursors; a node unlinked by another route could leave a walk standing on a dead node.
 * Activation, both update passes and HUD drawing reach m_children only, not the sub-manager. The
 * spawn methods fill an XSpawnSetup and meet in CreateSpawned, which adds the new object as a
 * child.
 */
#include "objects/XObjectMgr.h"

#include "core/XGlobalManagers.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XMeshLookup.h"
#include "objects/XSpawnSetup.h"

#include <utility>

// Walks in progress form a stack: Scope links its cursor at m_walks on entry and puts the outer
// one back on every exit, the early return included. The manager must outlive the walk, because
// the destructor of Scope writes to it.
template <class Visit>
bool XObjectMgr::ForEachChild(Visit visit)
{
    // The cursor is taken before the child runs and kept up to date by RemoveChildNode.
    struct Scope {
        XObjectMgr& mgr;
        ChildWalk walk;
        // GCC cannot see that ~Scope unlinks the walk before it goes out of scope.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        explicit Scope(XObjectMgr& owner) : mgr(owner), walk{owner.m_children.Get().GetHead(), owner.m_walks}
        {
            mgr.m_walks = &walk;
        }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        ~Scope() { mgr.m_walks = walk.outer; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    } scope(*this);
    while (ChildList::Node* node = scope.walk.next) {
        // Moved on before the visit, since the child may delete its own node. With children A and
        // B, an object appended by A is still visited in this walk, but one appended by B is not:
        // the cursor is already null by then.
        scope.walk.next = node->next;
        if (visit(node->value.Get()))
            return true;
    }
    return false;
}

void XObjectMgr::RemoveChildNode(ChildList::Node* node)
{
    // The cursors are repaired while node->next can still be read. With children A, B and C, if
    // the visit to A removes B, the cursor moves from B to C; enclosing walks are reached through
    // 'outer'.
    for (ChildWalk* walk = m_walks; walk; walk = walk->outer) {
        if (walk->next == node)
            walk->next = node->next;
    }
    m_children.Get().RemoveNode(node);
    NoteTreeChanged();
}

XObjectMgr::XObjectMgr()
{
    SetTraitDefaults();
}

XObjectMgr::~XObjectMgr()
{
    // Destroying the members alone would delete the children without deactivating them first.
    ClearChildren();
}

const XTraitAttributeLink& XObjectMgr::ClassTraits()
{
    using C = XObjectMgr;
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        TListTraitAttributes{"Objects", &C::m_children},
    };
    return traits.Link();
}

void XObjectMgr::PostLoad()
{
    XSceneObject::PostLoad();
    for (const TAutoPtr<XSceneObject>& child : m_children.Get())
        child->SetParentMgr(this);
}

void XObjectMgr::Activate()
{
    XSceneObject::Reset();
    ForEachChild([](XSceneObject* child) {
        ActivateObject(child);
        return false;
    });
}

void XObjectMgr::Deactivate()
{
    XSceneObject::Deactivate();
    ForEachChild([](XSceneObject* child) {
        child->Deactivate();
        return false;
    });
    if (m_subMgr)
        m_subMgr->Deactivate();
}

void XObjectMgr::Update()
{
    ForEachChild([](XSceneObject* child) {
        child->DoUpdate();
        return false;
    });
}

void XObjectMgr::PostUpdate()
{
    ForEachChild([](XSceneObject* child) {
        child->DoPostUpdate();
        return false;
    });
}

void XObjectMgr::SetupPrimitives()
{
    // A hidden child is skipped with its whole subtree, because only its own SetupPrimitives would
    // reach the objects below it.
    ForEachChild([](XSceneObject* child) {
        if (child->IsVisible())
            child->SetupPrimitives();
        return false;
    });
    if (m_subMgr)
        m_subMgr->SetupPrimitives();
}

void XObjectMgr::RenderHudObjs()
{
    ForEachChild([](XSceneObject* child) {
        child->DoRenderHudObj();
        return false;
    });
}

// The order is this object, its children, then the sub-manager. The first true ends the search at
// every level, so nothing later is visited.
bool XObjectMgr::ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId)
{
    if (XSceneObject::ForEachObject(callback, userData, flags, typeId))
        return true;
    if (ForEachChild([&](XSceneObject* child) {
            return child->ForEachObject(callback, userData, flags, typeId);
        }))
        return true;
    return (flags & WALK_SUB_MANAGERS) && m_subMgr && m_subMgr->ForEachObject(callback, userData, flags, typeId);
}

// Compares pointers and touches 'child' only once it is found in the list, so null or an object of
// another manager changes nothing.
void XObjectMgr::DestroyChild(XSceneObject* child)
{
    ChildList& children = m_children.Get();
    for (auto* node = children.GetHead(); node; node = node->next) {
        if (node->value.Get() == child) {
            child->Deactivate();
            RemoveChildNode(node);
            // The node is gone, so the loop must not step on to node->next.
            return;
        }
    }
}

// The object must have no other owner, or it would be deleted twice. It goes to the tail, so walks
// reach it after the existing children.
void XObjectMgr::AddChild(XSceneObject* object)
{
    TAutoPtr<XSceneObject> owned(object);
    if (!object)
        return;
    object->SetParentMgr(this);
    m_children.Get().AddTail(std::move(owned));
}

void XObjectMgr::ClearChildren()
{
    ChildList& children = m_children.Get();
    // The head is fetched anew each round, because the node just handled no longer exists.
    while (auto* node = children.GetHead()) {
        node->value->Deactivate();
        RemoveChildNode(node);
    }
    if (m_subMgr) {
        m_subMgr->Deactivate();
        m_subMgr.Reset();
    }
}

XObjectMgr* XObjectMgr::GetSubMgr()
{
    if (!m_subMgr) {
        m_subMgr.Reset(new XObjectMgr);
        m_subMgr->SetParentMgr(this);
    }
    return m_subMgr.Get();
}

// 'created' owns the new object until InitSpawn accepts it, so an object of the wrong kind or one
// that refuses the setup is deleted on return. InitSpawn runs before AddChild, thus before this
// manager becomes the parent; the setup carries the manager's name for it.
XSceneObject* XObjectMgr::CreateSpawned(int typeId, const XSpawnSetup& setup)
{
    // Tested first because CreateObjectByTypeId asserts on an id without a create function.
    const bool registered = XRuntimeType::IsValidId(typeId) && XRuntimeType::Get(typeId).create;
    TAutoPtr<XFileObjectTyped> created(registered ? CreateObjectByTypeId(typeId) : nullptr);
    XSceneObject* object = XCast<XSceneObject>(created.Get());
    if (!object || !object->InitSpawn(setup))
        return nullptr;
    // Given up before AddChild takes over, so that the object never has two owners.
    created.Detach();
    AddChild(object);
    return object;
}

XSceneObject* XObjectMgr::CreateEmitter(const char* effectName, const XPlacement& placement, int index,
                                        int boneTraversal)
{
    XSpawnSetup setup;
    setup.placement = &placement;
    setup.name = effectName;
    setup.managerName = GetName();
    setup.upgradeLevel = index;
    setup.boneTraversal = boneTraversal;
    return CreateSpawned(TypeId::XParticleEmitter, setup);
}

XSceneObject* XObjectMgr::SpawnEmitter(const char* effectName, const XPlacement& placement, int index,
                                       int boneTraversal)
{
    XSceneObject* emitter = CreateEmitter(effectName, placement, index, boneTraversal);
    if (!emitter)
        return nullptr;
    ActivateObject(emitter);
    // The emitter is already in the child list here, so a failed one has to leave through
    // DestroyChild rather than a plain delete.
    if (!emitter->IsSpawnLive()) {
        DestroyChild(emitter);
        return nullptr;
    }
    return emitter;
}

XSceneObject* XObjectMgr::SpawnEmitterDefault(const char* effectName, const XPlacement& placement, int index)
{
    return SpawnEmitter(effectName, placement, index, 0);
}

XSceneObject* XObjectMgr::CreateEffector(const XPlacement& placement, const char* name, float value)
{
    XSpawnSetup setup;
    setup.placement = &placement;
    setup.name = name;
    setup.managerName = GetName();
    setup.gravity = value;
    return CreateSpawned(TypeId::XParticleEffector, setup);
}

// 'index' matters only on the emitter path; a placed mesh ignores it.
XSceneObject* XObjectMgr::SpawnObject(const char* name, const XPlacement& placement, int index)
{
    if (!name || !*name)
        return nullptr;
    XMeshLookup* meshes = g_pMeshTable;
    XFileObjectTyped* found = meshes ? meshes->FindMeshObjectOrParticle(name, GetName()) : nullptr;
    if (!DynamicCast(found, TypeId::XMeshObject))
        return SpawnEmitterDefault(name, placement, index);
    XSpawnSetup setup;
    setup.placement = &placement;
    setup.definition = found;
    setup.managerName = GetName();
    XSceneObject* mesh = CreateSpawned(TypeId::XPlacedObjectMesh, setup);
    // CreateSpawned leaves activation to its caller; on the emitter path SpawnEmitter has done it.
    if (mesh)
        ActivateObject(mesh);
    return mesh;
}
