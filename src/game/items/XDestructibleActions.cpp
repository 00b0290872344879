/*
 * Carries out what a destructible object does when its rules fire: it changes the object, hurts
 * its surroundings, spawns things, plays sounds or reports a score. Each action keeps its settings
 * as traits, and Execute receives the object, sub-mesh, hit and ammunition, some of which may be
 * null. Spawning actions first turn hit, object and offset into a placement through
 * XDestructibleActionPlaced. Splash damage can fire further rules and so re-enter itself; its
 * static lists carry no lock and need a single thread. RegisterDestructibleTypes makes the
 * concrete types known to the runtime type system.
 */
#include "game/items/XDestructibleActions.h"

#include "anim/XAnimArgs.h"
#include "anim/XRayHit.h"
#include "anim/XSkeleton.h"
#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "game/items/XDestructibleActionHost.h"
#include "game/items/XInventory.h"
#include "game/items/XItemLevels.h"
#include "game/items/XItemImpactEffect.h"
#include "game/items/XItemPickup.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XElementKeyTraitAttribs.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneStates.h"
#include "physics/XCollidable.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XSceneGraph.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "scene/XArea.h"
#include "scene/XAreaBase.h"
#include "scene/XDestructible.h"
#include "scene/XLight.h"
#include "scene/XPlacedItem.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XPlacedObjectSound.h"
#include "scene/XScene.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

XPlacedObjectMesh* AsMesh(XSceneObject* object)
{
    return XCast<XPlacedObjectMesh>(object);
}

XSceneHost& Host()
{
    return XScene::Host();
}

XArea* CurrentArea()
{
    XScene* scene = XScene::Current();
    return scene ? scene->GetCurrentArea() : nullptr;
}

// The loop stops at the end of the shorter string, and the last test accepts only when both ended
// there: "SF" against "SFX" compares '\0' with 'X' and is false.
bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        // The casts matter because std::tolower is undefined for negative values other than EOF,
        // which a plain char can hold.
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

}  // namespace

// ---- the shared record body ------------------------------------------------------------------

template <class Derived>
void TDestructibleAction<Derived>::Load(XFile& stream)
{
    // The order is fixed: base record, object name, traits. Save writes the same order, so a
    // change in one needs the same change in the other. These bodies are visible only in this
    // .cpp, so each Derived has to be instantiated here.
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_objectName);
    LoadTraits(stream);
}

template <class Derived>
void TDestructibleAction<Derived>::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_objectName);
    SaveTraits(buffer);
}

// Builds a Derived with its default traits, then overwrites them with this object's and sets the
// name in a separate step. The caller gets a newly allocated object, and Derived needs a
// constructor without arguments.
template <class Derived>
XDestructibleAction* TDestructibleAction<Derived>::Clone() const
{
    auto* copy = new Derived();
    copy->CopyTraitsFrom(*this);
    copy->SetName(GetName());
    return copy;
}

// Same record order as TDestructibleAction. The spawn traits need no step of their own, because
// the tables of the placed actions link to XDestructibleActionPlaced::ClassTraits.
template <class Derived>
void TDestructibleActionPlaced<Derived>::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_objectName);
    LoadTraits(stream);
}

template <class Derived>
void TDestructibleActionPlaced<Derived>::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_objectName);
    SaveTraits(buffer);
}

template <class Derived>
XDestructibleAction* TDestructibleActionPlaced<Derived>::Clone() const
{
    auto* copy = new Derived();
    copy->CopyTraitsFrom(*this);
    copy->SetName(GetName());
    return copy;
}

// ---- the damage-scale modifier ---------------------------------------------------------------

XDestructibleModifierDamageScale::XDestructibleModifierDamageScale()
{
    // Called in each class's own constructor, because the members of a derived class do not exist
    // yet while a base constructor runs. The values come from the table in ClassTraits.
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleModifierDamageScale::ClassTraits()
{
    using C = XDestructibleModifierDamageScale;
    // The function-local static is built once, on the first call, and links to the base class's
    // table so that inherited traits are reached too. Each entry ties a name to a member and,
    // where given, its default.
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XEnumTraitAttribute{"Ammo Type", &C::m_ammoType, AMMO_TYPE_BULLET},
        TDefaultTraitAttributes{"Ammo Scale", &C::m_ammoScale, 1.0f},
    };
    return traits.Link();
}

void XDestructibleModifierDamageScale::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_objectName);
    LoadTraits(stream);
}

void XDestructibleModifierDamageScale::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_objectName);
    SaveTraits(buffer);
}

XDestructibleModifier* XDestructibleModifierDamageScale::Clone() const
{
    auto* copy = new XDestructibleModifierDamageScale();
    copy->CopyTraitsFrom(*this);
    copy->SetName(GetName());
    return copy;
}

// With "Ammo Type" bullet and "Ammo Scale" 0.5, a bullet gives 0.5. Other ammunition, or none,
// gives the neutral factor 1.
float XDestructibleModifierDamageScale::GetDamageFactor(XSceneObject*, XAmmunitionBase* ammunition, const XRayHit*)
{
    if (ammunition && ammunition->GetAmmoType() == m_ammoType.Get())
        return m_ammoScale.Get();
    return 1.0f;
}

// ---- SubmeshVisibility -----------------------------------------------------------------------

XDestructibleActionSubmeshVisibility::XDestructibleActionSubmeshVisibility()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionSubmeshVisibility::ClassTraits()
{
    using C = XDestructibleActionSubmeshVisibility;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Visible", &C::m_visible, false},
        XboolTraitAttribute{"Remove Owned Collidable", &C::m_removeOwnedCollidable, true},
        TDefaultTraitAttributes{"Additional Submesh", &C::m_additionalSubmesh, ""},
    };
    return traits.Link();
}

namespace {
// Upper bound on the removals for one sub-mesh name, so the loop in SetSubMesh ends even if
// RemoveShape leaves a shape of that name behind.
constexpr int kMaxShapeRemovals = 1024;
}  // namespace

// Shows or hides one sub-mesh on the object's mesh, on its LOD meshes and in its collidable.
// Returns whether the state changed; a sub-mesh already in the wanted state returns at once, and
// neither LODs nor shapes are touched.
bool XDestructibleActionSubmeshVisibility::SetSubMesh(XPlacedObjectMesh& target, XMesh& subMesh) const
{
    const bool visible = m_visible.Get();
    if (subMesh.IsVisible() == visible)
        return false;
    subMesh.SetVisible(visible);
    if (XMeshObject* mesh = target.GetMeshObject()) {
        // Starts at 1 because the sub-mesh passed in is already set. A level that is missing, or
        // is the same mesh again, is passed over. The others are matched by name, and a level
        // without such a sub-mesh is left as it is.
        for (int level = 1; level < mesh->GetLodCount(); ++level) {
            XMeshObject* lod = mesh->GetLod(level);
            if (!lod || lod == mesh)
                continue;
            if (auto* same = XCast<XMesh>(lod->FindSubMesh(subMesh.GetName(), false)))
                same->SetVisible(visible);
        }
    }
    // A collidable built from the sub-meshes loses (or regains) this one's shapes.
    // Only collidables made from the cooked meshes find or add shapes by sub-mesh name.
    XCollidable* collidable = target.GetCollidable();
    if (!collidable)
        return true;
    const char* name = subMesh.GetName();
    if (!visible) {
        // Every shape of that name, one a pass; the bound stops a collidable that cannot.
        for (int pass = 0; pass < kMaxShapeRemovals && collidable->FindShapeIndex(name) >= 0; ++pass)
            collidable->RemoveShape(name);
    } else if (collidable->FindShapeIndex(name) < 0) {
        // Never twice: shapes that stayed (a mesh shown that was never hidden) are kept.
        collidable->AddNamedMeshShapes(name);
    }
    return true;
}

void XDestructibleActionSubmeshVisibility::Execute(XSceneObject* object, XMesh* subMesh, const XRayHit*,
                                                   XAmmunitionBase*)
{
    XPlacedObjectMesh* target = AsMesh(object);
    if (!target)
        return;
    // Works on the hit sub-mesh, on the additional one named in the traits, or on both. Only with
    // neither does the action fall to the whole object, so an "Additional Submesh" keeps the
    // object's own visibility untouched even when no sub-mesh was hit.
    const char* additional = m_additionalSubmesh.Get().GetText();
    if (subMesh || additional[0] != '\0') {
        if (subMesh && m_removeOwnedCollidable.Get())
            SetSubMesh(*target, *subMesh);
        if (additional[0] != '\0' && target->GetMeshObject()) {
            if (auto* extra = XCast<XMesh>(target->GetMeshObject()->FindSubMesh(additional, true)))
                SetSubMesh(*target, *extra);
        }
    } else {
        // An object already in the wanted state leaves here, before its collidable is made again
        // and before the scene is told of a change.
        if (target->IsVisible() == m_visible.Get())
            return;
        // Visibility and collision go together on this path: a hidden object gives up its
        // collidable, so nothing keeps bumping into something no longer seen, and a shown one gets
        // it back.
        target->SetVisible(m_visible.Get());
        if (m_visible.Get())
            target->CreateCollidable(0, false, nullptr);
        else
            target->ReleaseCollidable();
    }
    Host().NotifySceneChanged();
}

// ---- EnableAttachment, EnableCollidable --------------------------------------------------------

XDestructibleActionEnableAttachment::XDestructibleActionEnableAttachment()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionEnableAttachment::ClassTraits()
{
    using C = XDestructibleActionEnableAttachment;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Enable", &C::m_enable, false},
        TDefaultTraitAttributes{"Attachment Name", &C::m_attachmentName, ""},
    };
    return traits.Link();
}

void XDestructibleActionEnableAttachment::Execute(XSceneObject* object, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    // Asks for an XPlacedObject rather than a mesh object, so placed objects of other kinds
    // qualify as well.
    if (auto* target = XCast<XPlacedObject>(object))
        target->EnableAttachment(m_attachmentName.Get().GetText(), m_enable.Get(), nullptr);
}

XDestructibleActionEnableCollidable::XDestructibleActionEnableCollidable()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionEnableCollidable::ClassTraits()
{
    using C = XDestructibleActionEnableCollidable;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Collidable", &C::m_collidable, false},
    };
    return traits.Link();
}

void XDestructibleActionEnableCollidable::Execute(XSceneObject* object, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    XPlacedObjectMesh* target = AsMesh(object);
    if (!target)
        return;
    // The scene is told after either branch, even when there was no collidable to release.
    if (m_collidable.Get())
        target->CreateCollidable(0, false, nullptr);
    else if (target->GetCollidable())
        target->ReleaseCollidable();
    Host().NotifySceneChanged();
}

// ---- PlayAnimation, ScaleBone ------------------------------------------------------------------

XDestructibleActionPlayAnimation::XDestructibleActionPlayAnimation()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionPlayAnimation::ClassTraits()
{
    using C = XDestructibleActionPlayAnimation;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Animation Sequence", &C::m_sequence, ""},
        XboolTraitAttribute{"Looping", &C::m_looping, false},
    };
    return traits.Link();
}

void XDestructibleActionPlayAnimation::Execute(XSceneObject* object, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    XPlacedObjectMesh* target = AsMesh(object);
    // An empty sequence name is the default, so an action that was not set up plays nothing.
    if (!target || m_sequence.Get().IsEmpty())
        return;
    XAnimArgs args;
    args.Parse(m_sequence.Get().GetText());
    // Set after Parse, so the "Looping" trait decides whatever loop count the sequence text may
    // have left: 0 when looping, -1 when not.
    args.m_loopCount = m_looping.Get() ? 0 : -1;
    target->PlayAnimationArgs(args);
}

XDestructibleActionScaleBone::XDestructibleActionScaleBone()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionScaleBone::ClassTraits()
{
    using C = XDestructibleActionScaleBone;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Bone Name", &C::m_boneName, ""},
        TDefaultTraitAttributes{"Bone Scale", &C::m_boneScale, 1.0f},
    };
    return traits.Link();
}

void XDestructibleActionScaleBone::Execute(XSceneObject* object, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    // Goes from object to mesh to skeleton, and a gap at any step ends the action quietly.
    XMeshObject* mesh = object ? object->GetMeshObject() : nullptr;
    XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (!skeleton)
        return;
    // A bone that is not found comes back negative; the test below keeps such an index away from
    // AddBoneScale.
    const int bone = skeleton->FindBone(m_boneName.Get().GetText());
    if (bone >= 0)
        skeleton->AddBoneScale(bone, m_boneScale.Get(), false);
}

// ---- PlaySound, RunScript, SendMessage -------------------------------------------------------

XDestructibleActionPlaySound::XDestructibleActionPlaySound()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionPlaySound::ClassTraits()
{
    using C = XDestructibleActionPlaySound;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Sound Bank", &C::m_bank, ""},
        TDefaultTraitAttributes{"Sound Cue", &C::m_cue, ""},
        XboolTraitAttribute{"Play Sound in 3D", &C::m_in3d, true},
    };
    return traits.Link();
}

// The position in kBanks is the bank number handed on to the emitter or the host, so the order of
// the names must stay. "music" gives 2, since case is ignored; null or an unknown name gives -1.
int XDestructibleActionPlaySound::BankIndexOf(const char* name)
{
    static const char* const kBanks[] = {"UI", "VO", "Music", "SFX"};
    // The bound is the length of kBanks written out, so a name added to the table needs it raised
    // too.
    for (int i = 0; i < 4; ++i) {
        if (name && EqualsNoCase(name, kBanks[i]))
            return i;
    }
    return -1;
}

void XDestructibleActionPlaySound::Execute(XSceneObject* target, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    if (m_cue.Get().IsEmpty())
        return;
    // An unknown bank drops the cue here instead of passing -1 on as a bank number.
    const int bank = BankIndexOf(m_bank.Get().GetText());
    if (bank < 0)
        return;
    // Playing in 3D needs an object that can sound. For other targets, a cue marked 3D is still
    // played, but through the host and without an emitter.
    auto* sounding = XCast<XPlacedObjectSound>(target);
    if (m_in3d.Get() && sounding)
        sounding->PlayCueOnEmitter(bank, m_cue.Get().GetText());
    else
        Host().PlayCue(bank, m_cue.Get().GetText());
}

XDestructibleActionRunScript::XDestructibleActionRunScript()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionRunScript::ClassTraits()
{
    using C = XDestructibleActionRunScript;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Lua Function Name", &C::m_function, ""},
        TDefaultTraitAttributes{"Lua Function Argument", &C::m_argument, ""},
    };
    return traits.Link();
}

void XDestructibleActionRunScript::Execute(XSceneObject*, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    // The function is called in the script of the current area, whichever area the destroyed
    // object belongs to. Without an area or a script the action does nothing.
    XArea* area = CurrentArea();
    XObjectScript* script = area ? area->GetScript() : nullptr;
    if (m_function.Get().IsEmpty() || !script)
        return;
    CallWithArgument(*script, m_function.Get().GetText(), m_argument.Get().GetText());
}

// Chooses the script type from the form of the text: "12" goes as a number, "true" as a bool.
// "-5", "1.5" and "True" go as strings, because only digits make a number and the bool test minds
// case. The empty text is handled first, as it would pass the digit test and be sent as 0.
void XDestructibleActionRunScript::CallWithArgument(XObjectScript& script, const char* name, const char* argument)
{
    if (argument[0] == '\0') {
        script.CallHandler(name);
        return;
    }
    bool digits = true;
    for (const char* c = argument; *c; ++c)
        digits = digits && std::isdigit(static_cast<unsigned char>(*c));
    if (digits) {
        // A number too large for the script's integers is the largest it has.
        long long value = 0;
        // Stopping once the value is past INT32_MAX keeps it inside a long long however many
        // digits follow. "3000000000" is cut to 2147483647 by the min below, and "007" gives 7.
        for (const char* c = argument; *c && value <= INT32_MAX; ++c)
            value = value * 10 + (*c - '0');
        script.CallHandlerWithNumber(name, static_cast<int32_t>(std::min<long long>(value, INT32_MAX)));
    } else if (std::strcmp(argument, "true") == 0 || std::strcmp(argument, "false") == 0) {
        // Nothing but "true" or "false" gets this far, so the first letter is enough to tell them
        // apart.
        script.CallHandlerWithBool(name, argument[0] == 't');
    } else {
        script.CallHandlerWithString(name, argument);
    }
}

XDestructibleActionSendMessage::XDestructibleActionSendMessage()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionSendMessage::ClassTraits()
{
    using C = XDestructibleActionSendMessage;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XEnumTraitAttribute{"Message Type", &C::m_message, MESSAGE_STATE_NONE},
        TDefaultTraitAttributes{"Message User Data", &C::m_userData, ""},
        TDefaultTraitAttributes{"Message Object", &C::m_object, ""},
    };
    return traits.Link();
}

// The const_cast below only makes the text fit the event's void pointer. A receiver that wrote
// through it would change this action's own setting, so receivers must treat the text as
// read-only.
void XDestructibleActionSendMessage::Execute(XSceneObject* target, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    const int message = m_message.Get();
    // NONE is the default of "Message Type", so an action without a chosen message sends nothing.
    if (message == MESSAGE_STATE_NONE)
        return;
    // The text lives in the action, which outlives the queued event while the rule stands.
    void* text = const_cast<XString*>(&m_userData.Get());
    // Two routes: without a "Message Object" the event goes out to the whole scene; with one, a
    // single placed object of that name is sought in the current area and its sub-managers. The
    // object whose rule ran is passed along in both.
    if (m_object.Get().IsEmpty()) {
        if (XScene* world = XScene::Current())
            BroadcastEvent(*world, message, target, text, false, nullptr, 0.0f);
        return;
    }
    XArea* area = CurrentArea();
    if (!area)
        return;
    XSceneObject* receiver = area->FindObject(m_object.Get().GetText(), WALK_SUB_MANAGERS, TypeId::XPlacedObject);
    // A name that matches no placed object drops the message; it does not fall back to the
    // broadcast.
    if (receiver)
        receiver->PostDelayedEvent(message, target, text, false, nullptr, 0.0f);
}

// ---- SplashDamage ----------------------------------------------------------------------------

namespace {

// The objects whose rules are running from a splash: the splashes those rules cause leave them
// alone.
TArray<XObjectHandle>& SplashShielded()
{
    // Used as a stack. Execute adds a victim just before TakeDamage and removes the last entry
    // just after. Splashes nested in that call have put back what they added by then, so the last
    // entry is again the victim's own.
    static TArray<XObjectHandle> shielded;
    return shielded;
}

bool IsShielded(const XSceneObject* object)
{
    const TArray<XObjectHandle>& list = SplashShielded();
    // The list is empty while an outermost splash gathers its victims, and this spares making a
    // handle for each candidate then.
    if (list.IsEmpty())
        return false;
    // Handles are compared instead of addresses, so a new object that happens to reuse a destroyed
    // one's memory is not mistaken for it.
    const XObjectHandle handle = XObjectHandle::Of(object);
    for (const XObjectHandle& shielded : list) {
        if (shielded == handle)
            return true;
    }
    return false;
}

// The fixed data of one splash, passed to every candidate. The range is squared so that no root is
// needed per mesh. centreObject is null when the target is not a mesh object. The victims are
// borrowed from a SplashVictimList, which has to outlive the walk.
struct SplashWalk {
    XPlacedObjectMesh* centreObject;
    Vec3 centre;
    float rangeSquared;
    TArray<XObjectHandle>& victims;
};

// The victim lists, one per level of splashes set off by splashes, kept between splashes so a
// splash allocates nothing once they have grown. Each level's list stays where it is while
// deeper ones are added.
class SplashVictimList {
public:
    SplashVictimList()
    {
        // Levels only grow. The first splash makes list 0 at depth 0, a splash set off during it
        // makes list 1 at depth 1, and later splashes reuse both.
        if (Depth() == Levels().size())
            Levels().push_back(std::make_unique<TArray<XObjectHandle>>());
        m_victims = Levels()[Depth()++].get();
        m_victims->Clear();
    }
    ~SplashVictimList()
    {
        // Runs when the splash ends, on an early exit too. Nested splashes are scoped inside the
        // outer one, so depths are given back in reverse order, as the counter needs.
        m_victims->Clear();
        --Depth();
    }
    // A copy would lower Depth a second time for a single level, and the next splash would then
    // share a list still in use.
    SplashVictimList(const SplashVictimList&) = delete;
    SplashVictimList& operator=(const SplashVictimList&) = delete;
    TArray<XObjectHandle>& Get() { return *m_victims; }

private:
    // The arrays sit behind unique_ptr because the vector may move its elements when it grows. The
    // outer splash still holds a reference to its own array at that moment, and only the pointers
    // move.
    static std::vector<std::unique_ptr<TArray<XObjectHandle>>>& Levels()
    {
        static std::vector<std::unique_ptr<TArray<XObjectHandle>>> levels;
        return levels;
    }
    static size_t& Depth()
    {
        static size_t depth = 0;
        return depth;
    }
    TArray<XObjectHandle>* m_victims;
};

// A placed object stands at its placement's translation. Read there, past the virtual
// GetPosition, an out-of-range mesh costs the walk one cache line of the object, not two.
Vec3 PlacedPosition(const XPlacedObjectMesh& mesh)
{
    return mesh.GetPlacement().GetPosition();
}

// The walk visits placed meshes only; the distance is the cheapest test, so it goes first.
void CollectSplashVictim(XPlacedObjectMesh* mesh, SplashWalk& walk)
{
    // With >=, a mesh exactly at the range is left out; its damage would be 0 there anyway. The
    // centre object does not become a victim of its own splash.
    if (mesh == walk.centreObject || (walk.centre - PlacedPosition(*mesh)).LengthSquared() >= walk.rangeSquared)
        return;
    if (DynamicCast(mesh, TypeId::XProjectile))
        return;
    // Most victims have destructibles: the body and kind are asked only of those without.
    if (!mesh->HasDestructibles()) {
        // A mesh without rules to run is a victim only if it has a dynamic body, which can be
        // pushed, or if it is an actor.
        const XCollidable* collidable = mesh->GetCollidable();
        const bool dynamic = collidable && collidable->GetBodyKind() == XCollidable::BODY_DYNAMIC;
        if (!dynamic && !DynamicCast(mesh, TypeId::XActorObject))
            return;
    }
    // Without this, two barrels in reach of each other, each splashing when damaged, could set
    // each other off over and over. While the first one's rules run, the splash of the second
    // passes it by.
    if (IsShielded(mesh))
        return;
    // A handle is stored, not the pointer, since damage to one victim may destroy another before
    // its turn comes.
    walk.victims.Add(mesh->GetHandle());
}

// 'position' is the victim's own.
bool InSightOfSplash(XPlacedObjectMesh& victim, const Vec3& position, XPlacedObjectMesh* centreObject, const Vec3& end)
{
    XScene* scene = XScene::Current();
    XSceneGraph* graph = scene ? scene->GetSceneGraph() : nullptr;
    // With no scene graph there is nothing to test against, and the victim counts as in sight.
    if (!graph)
        return true;
    XLineOfSightFilter filter;
    filter.target = centreObject;
    // The ray starts at the victim, whose own body would otherwise stand in its way.
    filter.ignored = &victim;
    filter.groupMask = 0x936;
    // Raises the start by 0.5 along z. Execute raises the end by the same amount, so a ray between
    // two objects on the ground does not run along the floor.
    const Vec3 lift{0.0f, 0.0f, 0.5f};
    // A humanoid behind low cover is still reached when its body shows over it.
    if (DynamicCast(&victim, TypeId::XHumanoid)) {
        // Two tries for a humanoid: its target point, then its target bone, and one clear ray is
        // enough. One that has no such bone is out of sight once the first try fails; the lifted
        // position is not used for humanoids.
        if (graph->RayCastBetween(victim.GetTargetPoint(), end, filter, nullptr))
            return true;
        Vec3 bone;
        return victim.GetTargetBonePoint(bone) && graph->RayCastBetween(bone, end, filter, nullptr);
    }
    return graph->RayCastBetween(position + lift, end, filter, nullptr);
}

}  // namespace

XDestructibleActionSplashDamage::XDestructibleActionSplashDamage()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionSplashDamage::ClassTraits()
{
    using C = XDestructibleActionSplashDamage;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Splash Damage", &C::m_damage, 10.0f},
        TDefaultTraitAttributes{"Splash Range", &C::m_range, 5.0f},
        TDefaultTraitAttributes{"Splash Explosive Force", &C::m_force, 20.0f},
    };
    return traits.Link();
}

// Works in two passes, first gathering victims and then damaging them. Damage fires rules that may
// spawn or remove objects, which must not happen while the scene's mesh list is being walked.
void XDestructibleActionSplashDamage::Execute(XSceneObject* target, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    XScene* scene = XScene::Current();
    const float range = m_range.Get();
    // Written as !(range > 0) so that NaN is refused together with zero and negative values. The
    // range is a divisor below.
    if (!scene || !target || !(range > 0.0f))
        return;
    SplashVictimList victims;
    // The centre is copied here. An earlier victim's rules may remove the target before the loop
    // is done, and the distances and directions must still be measured from where it stood.
    SplashWalk walk{AsMesh(target), target->GetPosition(), range * range, victims.Get()};
    // The scene keeps the meshes of the party, the spawned objects and the current area in walk
    // order, so a splash does not walk the whole tree.
    for (XPlacedObjectMesh* mesh : scene->GetReachableMeshes())
        CollectSplashVictim(mesh, walk);
    const XObjectHandle self = XObjectHandle::Of(target);
    const Vec3 end = walk.centre + Vec3{0.0f, 0.0f, 0.5f};
    // A handle resolves to its own object or to nothing, so the victims, gathered as meshes, and
    // the centre keep their kinds: only whether they still stand needs asking.
    for (const XObjectHandle& handle : walk.victims) {
        auto* victim = static_cast<XPlacedObjectMesh*>(handle.Resolve());
        if (!victim)
            continue;
        // Asked again for each victim, because the centre object can vanish between two of them;
        // the sight test then gets null instead of a stale pointer.
        XPlacedObjectMesh* centreObject = self.Resolve() ? walk.centreObject : nullptr;
        const Vec3 position = PlacedPosition(*victim);
        if (!InSightOfSplash(*victim, position, centreObject, end))
            continue;
        const Vec3 d = walk.centre - position;
        const float distance = d.Length();
        SplashShielded().Add(handle);
        // The damage falls off in a straight line from the full value at the centre to nothing at
        // the range. Damage 10, range 5 and distance 2 give (1 - 2/5) * 10 = 6.
        victim->TakeDamage(nullptr, nullptr, (1.0f - distance / range) * m_damage.Get());
        SplashShielded().RemoveAt(SplashShielded().GetCount() - 1);
        // Resolved again because TakeDamage may have destroyed the victim, and the old pointer
        // would then dangle.
        victim = static_cast<XPlacedObjectMesh*>(handle.Resolve());
        XCollidable* collidable = victim ? victim->GetCollidable() : nullptr;
        if (collidable && collidable->GetBodyKind() == XCollidable::BODY_DYNAMIC) {
            Vec3 direction = position - walk.centre;
            // The bias keeps the division defined for a victim standing exactly at the centre; its
            // direction stays zero and it gets no push.
            direction = direction * (1.0f / (direction.Length() + kNormalizeBias));
            collidable->AddForce(direction * (m_force.Get() * d.LengthSquared() / range));
        }
    }
}

// ---- ChangeState, PlayFadeText, PostHudEvent, ImpactEffect -----------------------------------

XDestructibleActionChangeState::XDestructibleActionChangeState()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionChangeState::ClassTraits()
{
    using C = XDestructibleActionChangeState;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"State", &C::m_state, ""},
    };
    return traits.Link();
}

void XDestructibleActionChangeState::Execute(XSceneObject* target, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    // The trait holds the state's name, which is turned into an id on each run, so a changed trait
    // counts from the next run on.
    if (target)
        target->SetState(StateIdFromName(m_state.Get().GetText()), false);
}

XDestructibleActionPlayFadeText::XDestructibleActionPlayFadeText()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionPlayFadeText::ClassTraits()
{
    using C = XDestructibleActionPlayFadeText;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Text String ID", &C::m_textId, ""},
        TDefaultTraitAttributes{"Text Duraition", &C::m_duration, 2.0f},
        TDefaultTraitAttributes{"Text Fade Time", &C::m_fadeTime, 0.5f},
    };
    return traits.Link();
}

void XDestructibleActionPlayFadeText::Execute(XSceneObject*, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    // The host is fetched on each run, because Publish can replace or clear it at any time.
    // Without one no text appears.
    if (XDestructibleActionHost* host = XDestructibleActionHost::Get())
        host->PlayMainHudFadeText(m_textId.Get().GetText(), m_duration.Get(), m_fadeTime.Get());
}

XDestructibleActionPostHudEvent::XDestructibleActionPostHudEvent()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionPostHudEvent::ClassTraits()
{
    using C = XDestructibleActionPostHudEvent;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Custom Event Argument", &C::m_argument, -1},
    };
    return traits.Link();
}

void XDestructibleActionPostHudEvent::Execute(XSceneObject*, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    // Every action of this kind posts the same event, so the argument alone tells one from
    // another. It is -1 unless the trait was set.
    Host().PostHudEvent(kCustomScriptEvent, m_argument.Get());
}

XDestructibleActionImpactEffect::XDestructibleActionImpactEffect()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionImpactEffect::ClassTraits()
{
    using C = XDestructibleActionImpactEffect;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Impact Effect Item Name", &C::m_itemName, ""},
    };
    return traits.Link();
}

void XDestructibleActionImpactEffect::Execute(XSceneObject* target, XMesh*, const XRayHit* hit, XAmmunitionBase*)
{
    // At least one of hit and target must be there to give a place. The call below relies on this
    // when it reads the target's position without a hit.
    if (m_itemName.Get().IsEmpty() || (!hit && !target))
        return;
    Host().ApplyImpactEffect(m_itemName.Get().GetText(), hit ? hit->m_point : target->GetPosition());
}

// ---- TimeEffect, CameraZoom ------------------------------------------------------------------

XDestructibleActionTimeEffect::XDestructibleActionTimeEffect()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionTimeEffect::ClassTraits()
{
    using C = XDestructibleActionTimeEffect;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Time Effect.Level", &C::m_level, 1.0f},
        TDefaultTraitAttributes{"Time Effect.Duration", &C::m_duration, 1.0f},
        TDefaultTraitAttributes{"Time Effect.Ease In Period", &C::m_easeIn, 1.0f},
        TDefaultTraitAttributes{"Time Effect.Ease Out Period", &C::m_easeOut, 1.0f},
        TDefaultTraitAttributes{"Time Effect.Max Distance From Player", &C::m_maxDistance, 50.0f},
        TDefaultTraitAttributes{"Time Effect.Sound.Start", &C::m_startCue, ""},
        TDefaultTraitAttributes{"Time Effect.Sound.End", &C::m_endCue, ""},
    };
    return traits.Link();
}

void XDestructibleActionTimeEffect::Execute(XSceneObject* target, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    const XSceneObject* player = GetLocalPlayerObject();
    if (!player || !target)
        return;
    // Squares are compared to spare the root: at the default of 50 the limit is 2500, so a player
    // 40 away (1600) gets the effect and one exactly 50 away does not. The negated form also turns
    // away a NaN distance.
    const float reach = m_maxDistance.Get();
    if (!((player->GetPosition() - target->GetPosition()).LengthSquared() < reach * reach))
        return;
    Host().StartTimeEffect(m_level.Get(), m_duration.Get(), m_easeIn.Get(), m_easeOut.Get(),
                           m_startCue.Get().GetText(), m_endCue.Get().GetText());
}

XDestructibleActionCameraZoom::XDestructibleActionCameraZoom()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionCameraZoom::ClassTraits()
{
    using C = XDestructibleActionCameraZoom;
    // The defaults for FOV and rate are degrees turned into radians: 75 degrees is about 1.309,
    // 180 about 3.1416.
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Zoom Camera.FOV", &C::m_fov, 75.0f * 0.01745329238474369f},
        TDefaultTraitAttributes{"Zoom Camera.Duration", &C::m_duration, 1.0f},
        TDefaultTraitAttributes{"Zoom Camera.Rate", &C::m_rate, 180.0f * 0.01745329238474369f},
    };
    return traits.Link();
}

void XDestructibleActionCameraZoom::Execute(XSceneObject*, XMesh*, const XRayHit*, XAmmunitionBase*)
{
    // Either the camera manager or its current camera may be missing, and the zoom is then
    // dropped.
    if (XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr)
        camera->StartZoom(m_fov.Get(), m_duration.Get(), m_rate.Get());
}

// ---- the placed base -------------------------------------------------------------------------

XDestructibleActionPlaced::XDestructibleActionPlaced()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionPlaced::ClassTraits()
{
    using C = XDestructibleActionPlaced;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XEnumTraitAttribute{"Spawn Type", &C::m_spawnType, SPAWN_PLACEMENT_FROM_HIT_LOCATION},
        XPlacementTraitAttribute{"Spawn Offset", &C::m_spawnOffset},
        TDefaultTraitAttributes{"Spawn Bone", &C::m_spawnBone, ""},
    };
    return traits.Link();
}

// Works out where something is spawned, from the hit, the object or the offset alone, as "Spawn
// Type" says. The matrix may carry the object's scale; callers that must not inherit it use
// GetUnscaledPlacement.
void XDestructibleActionPlaced::GetSpawnPlacement(XSceneObject* target, XMesh*, const XRayHit* hit,
                                                  XPlacement& out) const
{
    const XPlacement& offset = m_spawnOffset.Get();
    switch (m_spawnType.Get()) {
    case SPAWN_PLACEMENT_FROM_HIT_LOCATION:
        // Turns the local z axis onto the surface normal. The offset gives only its position,
        // added along the world axes: offset (0,0,1) on a hit at (5,2,3) gives (5,2,4), whichever
        // way the surface faces.
        if (hit) {
            out.matrix = Mat4();
            out.matrix.SetRotationFromTo(Vec3{0.0f, 0.0f, 1.0f}, hit->m_normal, false);
            out.matrix.SetTranslation(hit->m_point + offset.GetPosition());
            return;
        }
        // Without a hit there is no point or normal to use, so the object's own placement takes
        // over.
        [[fallthrough]];
    case SPAWN_PLACEMENT_FROM_OBJECT: {
        const auto* placed = XCast<XPlacedObject>(target);
        out = offset;
        // The offset is applied first and the object's world matrix second, so the offset lies in
        // the object's space and turns and scales with it. When the target is not a placed object,
        // the offset stands as a world placement.
        out.matrix = placed ? offset.matrix * placed->GetWorldMatrix() : offset.matrix;
        return;
    }
    case SPAWN_PLACEMENT_FROM_BONE:
        // Gives the offset alone. The bone comes in when the caller attaches what it spawned, as
        // the particle action does with "Spawn Bone".
        out = offset;
        return;
    default:
        // Any other value leaves 'out' as it was passed in; the callers here pass a freshly made
        // XPlacement.
        return;
    }
}

void XDestructibleActionPlaced::GetUnscaledPlacement(XSceneObject* target, XMesh* subMesh, const XRayHit* hit,
                                                     XPlacement& out) const
{
    GetSpawnPlacement(target, subMesh, hit, out);
    // Brings the three axis rows back to length 1, so a scaled object does not pass its scale on
    // to what it spawns: (0,0,2) becomes (0,0,1). The position row is not touched, and the bias
    // keeps a zero row from dividing by zero.
    for (int row = 0; row < 3; ++row) {
        Vec3 axis = out.matrix.GetRow(row);
        out.matrix.SetRow(row, axis * (1.0f / (axis.Length() + kNormalizeBias)));
    }
}

// ---- SpawnGibs -------------------------------------------------------------------------------

XDestructibleActionSpawnGibs::XDestructibleActionSpawnGibs()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionSpawnGibs::ClassTraits()
{
    using C = XDestructibleActionSpawnGibs;
    static const TTraitTable traits{XDestructibleActionPlaced::ClassTraits(),
        TArrayTraitAttributes{"Gib Meshes.Name", &C::m_names, ""},
        TDefaultTraitAttributes{"Minimum Gib Count", &C::m_minCount, 1},
        TDefaultTraitAttributes{"Maximum Gib Count", &C::m_maxCount, 5},
        TDefaultTraitAttributes{"Spawn Lifespan", &C::m_lifespan, 0.0f},
        TDefaultTraitAttributes{"Restitution Factor", &C::m_restitution, 0.5f},
        TDefaultTraitAttributes{"Dynamic Friction Factor", &C::m_dynamicFriction, 1.0f},
        TDefaultTraitAttributes{"Static Friction Factor", &C::m_staticFriction, 1.5f},
        TDefaultTraitAttributes{"Vertical Assist Angle", &C::m_verticalAssist, 30.0f},
        XboolTraitAttribute{"Spawn Gibs Sequentially", &C::m_sequential, false},
        TDefaultTraitAttributes{"Spawn Gibs.Dynamic Collision Sound.Cue Name", &C::m_collisionCue, ""},
        TDefaultTraitAttributes{"Spawn Gibs.Dynamic Collision Sound.Force Threshold", &C::m_collisionThreshold, 0.0f},
    };
    return traits.Link();
}

// Fills the name slots in order. Names beyond kNameCount are ignored, and slots without a name are
// emptied, so nothing stays from an earlier call.
void XDestructibleActionSpawnGibs::SetGibNames(std::initializer_list<const char*> names)
{
    int i = 0;
    for (const char* name : names) {
        if (i < kNameCount)
            m_names[i++] = XString(name);
    }
    for (; i < kNameCount; ++i)
        m_names[i] = XString("");
}

int XDestructibleActionSpawnGibs::DrawGibCount() const
{
    const int minimum = m_minCount.Get();
    const int maximum = m_maxCount.Get();
    // A reversed or negative range means no gibs. It also guarantees that the subtraction below
    // cannot overflow.
    if (maximum < minimum || minimum < 0)
        return 0;
    // Both ends are included: 1 to 5 gives a span of 5, and a random number modulo 5 adds 0 to 4.
    // The + 1 is done unsigned, so even a range from 0 to the largest int does not overflow.
    const uint32_t span = static_cast<uint32_t>(maximum - minimum) + 1u;
    return minimum + static_cast<int>(NextRandom() % span);
}

// Picks a name for a gib. In sequence the names go round: gib 4 of three names gets 4 % 3 = 1.
// Without names it returns -1, a value Execute does not meet because it leaves earlier on an empty
// list.
int XDestructibleActionSpawnGibs::NameIndexOf(int index, int names, bool sequential)
{
    if (names <= 0)
        return -1;
    if (sequential)
        return index % names;
    return static_cast<int>(NextRandom() % static_cast<uint32_t>(names));
}

// Works in two passes. The first creates all gibs at the spawn placement, since their collidables
// must exist before their size can be measured. The second spreads them over a grid above the
// object's box and throws each away from the spawn point.
void XDestructibleActionSpawnGibs::Execute(XSceneObject* object, XMesh* subMesh, const XRayHit* hit,
                                           XAmmunitionBase* ammunition)
{
    XArea* area = CurrentArea();
    XPlacedObjectMesh* target = AsMesh(object);
    if (!area || !target)
        return;
    XPlacement placement;
    GetSpawnPlacement(object, subMesh, hit, placement);
    const int count = DrawGibCount();
    TArray<const char*> names;
    for (int i = 0; i < kNameCount; ++i) {
        // Empty slots are left out, so both ways of choosing see only real names. The pointers
        // lead into m_names, which must not change until the gibs are made.
        if (!m_names[i].IsEmpty())
            names.Add(m_names[i].GetText());
    }
    if (names.IsEmpty() || count <= 0)
        return;

    TArray<XObjectHandle> gibs;
    // The floor of 0.01 is a squared size: its root is 0.1, so the spacing is at least 0.2 even
    // when no gib has a collidable, and the divisions by it below stay defined.
    float largest = 0.01f;
    for (int i = 0; i < count; ++i) {
        const char* name = names[NameIndexOf(i, names.GetCount(), m_sequential.Get())];
        auto* gib = new XPlacedObjectMesh();
        gib->SetMeshName(name);
        gib->SetName(name);
        gib->SetTransform(placement.matrix, true);
        area->GetSpawnContainer().AddChild(gib);
        gib->Activate();
        gib->CreateCollidable(XPlacedObjectMesh::GROUP_DYNAMIC, true, nullptr);
        gib->SetLightEnvironmentIn(area, "Default");
        gib->ScheduleFadeOut(true, m_lifespan.Get(), nullptr);
        if (XCollidable* collidable = gib->GetCollidable()) {
            Mat4 box;
            collidable->GetBoxMatrix(box);
            // Keeps the largest squared x-y half diagonal of the gibs' boxes, read from the matrix
            // diagonal. Half sizes 0.3 and 0.4 give 0.09 + 0.16 = 0.25, and from that a spacing of
            // 2 * 0.5 = 1.
            largest = std::max(largest, box.m[0][0] * box.m[0][0] + box.m[1][1] * box.m[1][1]);
        }
        gibs.Add(XObjectHandle::Of(gib));
    }
    const float spacing = 2.0f * std::sqrt(largest);

    // The layout needs the object's box, so a collidable is made when the object has none at this
    // point, for instance because an earlier action released it.
    if (!target->GetCollidable())
        target->CreateCollidable(0, false, nullptr);
    Mat4 box;
    if (XCollidable* collidable = target->GetCollidable())
        collidable->GetBoxMatrix(box);
    // An axis shorter than 2 is stretched to 2, so a small object still spreads its gibs.
    auto stretched = [&](int row) {
        const Vec3 axis = box.GetRow(row);
        const float length = axis.Length();
        // An axis of length 0.5 is multiplied by 2 / 0.5 = 4. One of length zero stays zero, which
        // the floor of 1e-3 below then catches.
        return length < 2.0f ? axis * (2.0f / (length + kNormalizeBias)) : axis;
    };
    const float halfX = std::max(std::fabs(stretched(0).x), 1e-3f);
    const float halfY = std::max(std::fabs(stretched(1).y), 1e-3f);
    const Vec3 centre = box.GetTranslation();
    const float x0 = centre.x - halfX;
    const float y0 = centre.y - halfY;
    // Number of cells of at least one gib spacing's worth across the box, rounded up and no fewer
    // than one. Half sizes of 2 by 2 with spacing 1 give 4 columns and 4 rows, each cell 1 wide.
    const int columns = std::max(1, static_cast<int>(std::ceil(2.0f * halfX / spacing)));
    const int rows = std::max(1, static_cast<int>(std::ceil(2.0f * halfY / spacing)));
    const float cellWidth = 2.0f * halfX / static_cast<float>(columns);
    const float cellHeight = 2.0f * halfY / static_cast<float>(rows);
    // Slope for the vertical assist: 30 degrees gives about 0.577, added further down to the z of
    // a unit direction.
    const float assist = std::tan(m_verticalAssist.Get() * 0.01745329238474369f);
    const Vec3 origin = placement.GetPosition();

    for (int i = 0; i < gibs.GetCount(); ++i) {
        auto* gib = gibs[i].ResolveAs<XPlacedObjectMesh>();
        // A gib may have gone since the first pass. Its cell stays empty, and the others keep
        // theirs because the cell follows from the index.
        if (!gib)
            continue;
        // Cells fill column by column, then row by row, then layer by layer upwards. With 4 by 4
        // cells gib 21 is in layer 1, row (21 % 16) / 4 = 1 and column 21 % 4 = 1. Taking the
        // column from i directly works because a layer holds a whole number of rows.
        const int perLayer = columns * rows;
        const int layer = i / perLayer;
        const int row = (i % perLayer) / columns;
        const int column = i % columns;
        const Vec3 cell{x0 + cellWidth * (static_cast<float>(column) + 0.5f),
                        y0 + cellHeight * (static_cast<float>(row) + 0.5f),
                        origin.z + spacing * static_cast<float>(layer)};
        XPlacement gibPlacement;
        // A random angle between about -pi and pi on each axis. UpdateMatrix has to run before the
        // translation is set, as it builds the matrix from these angles.
        gibPlacement.rotation = Vec3{FastRandom::Random01() * 6.283184f - 3.141592f,
                                     FastRandom::Random01() * 6.283184f - 3.141592f,
                                     FastRandom::Random01() * 6.283184f - 3.141592f};
        gibPlacement.UpdateMatrix();
        gibPlacement.matrix.SetTranslation(cell);

        Vec3 direction = cell - origin;
        direction = direction * (1.0f / (direction.Length() + kNormalizeBias));
        // Tilts the throw upwards and makes it unit length again: level (0.6, 0.8, 0) with slope
        // 0.577 rises at 30 degrees. A cell straight above the spawn point has no sideways part
        // and keeps its line.
        if (std::fabs(direction.x) > 1e-6f && std::fabs(direction.y) > 1e-6f) {
            direction.z += assist;
            direction = direction * (1.0f / (direction.Length() + kNormalizeBias));
        }
        // With ammunition the speed is a quarter of its explosive force, so a force of 40 throws
        // at 10. Without it the unit direction itself is the velocity.
        const Vec3 velocity = ammunition ? direction * (ammunition->GetExplosiveForce() * 0.25f) : direction;
        XMaterialTriple material;
        material.restitution = m_restitution.Get();
        material.dynamicFriction = m_dynamicFriction.Get();
        material.staticFriction = m_staticFriction.Get();
        gib->SetThrownMaterial(material, m_collisionCue.Get().GetText(), m_collisionThreshold.Get());
        gib->SetTransform(gibPlacement.matrix, true);
        // The collidable is made anew with a starting velocity, after the material and the final
        // transform are set, so the gib starts its flight from its cell and not from the shared
        // spawn placement.
        gib->CreateCollidable(XPlacedObjectMesh::GROUP_DYNAMIC, true, &velocity);
        gib->SetLightEnvironmentIn(area, "Default");
    }
}

// ---- SpawnParticles --------------------------------------------------------------------------

XDestructibleActionSpawnParticles::XDestructibleActionSpawnParticles()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionSpawnParticles::ClassTraits()
{
    using C = XDestructibleActionSpawnParticles;
    static const TTraitTable traits{XDestructibleActionPlaced::ClassTraits(),
        TDefaultTraitAttributes{"Particle", &C::m_particle, ""},
        XboolTraitAttribute{"Attach to Object", &C::m_attach, false},
        XboolTraitAttribute{"One Emitter Only", &C::m_oneEmitterOnly, false},
        XEnumTraitAttribute{"Bone Traversal", &C::m_boneTraversal, ATTACH_PARTICLE_BONE_TRAVERSAL_NONE},
    };
    return traits.Link();
}

void XDestructibleActionSpawnParticles::Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit,
                                                XAmmunitionBase*)
{
    if (m_particle.Get().IsEmpty())
        return;
    XPlacement placement;
    GetSpawnPlacement(target, subMesh, hit, placement);
    const char* particle = m_particle.Get().GetText();
    // The host takes just a position, so the full matrix with the orientation follows below. The
    // cast gives null when no emitter came back, and the action ends.
    auto* emitter = XCast<XParticleEmitter>(Host().SpawnParticleEmitter(particle, placement.GetPosition()));
    if (!emitter)
        return;
    emitter->SetTransform(placement.matrix, true);
    auto* owner = XCast<XPlacedObject>(target);
    const bool fromBone = m_spawnType.Get() == SPAWN_PLACEMENT_FROM_BONE;
    // By default the emitter stays where it was placed. It follows the object only if asked to
    // attach, or if the spawn type is a bone, which makes no sense without attaching.
    if (!owner || !(m_attach.Get() || fromBone))
        return;
    emitter->SetEffectOwner(owner);
    // Reached only on the attached path, so "One Emitter Only" does not limit emitters left
    // standing free in the scene.
    if (m_oneEmitterOnly.Get())
        DetachEmittersOf(*owner, particle, emitter);
    const XMeshObject* mesh = owner->GetMeshObject();
    const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (skeleton && fromBone) {
        // The placement held the bare offset for this spawn type; tying the emitter to the named
        // bone completes it. An object without a skeleton takes the branch below, where -1 names
        // no bone.
        emitter->AttachToBone(owner, skeleton->FindBone(m_spawnBone.Get().GetText()));
        emitter->SetBoneTraversal(m_boneTraversal.Get());
    } else {
        emitter->AttachToBone(owner, -1);
    }
}

// Loads the particle by name ahead of its first use. The result is not kept here; Execute goes by
// the name again.
void XDestructibleActionSpawnParticles::Preload()
{
    if (!m_particle.Get().IsEmpty())
        XParticle::LoadByName(m_particle.Get().GetText());
}

void XDestructibleActionSpawnParticles::DetachEmittersOf(XPlacedObject& owner, const char* particle,
                                                         const XParticleEmitter* keep)
{
    // The matches are gathered first and detached afterwards, because detaching may change the
    // very list being walked. The new emitter is passed as 'keep' so it survives whether or not it
    // is in the list yet.
    TArray<XParticleEmitter*> same;
    for (auto* node = owner.GetAttachedObjects().GetHead(); node; node = node->next) {
        auto* attached = XCast<XParticleEmitter>(node->value);
        if (attached && attached != keep && std::strcmp(attached->GetParticleName(), particle) == 0)
            same.Add(attached);
    }
    for (XParticleEmitter* attached : same)
        attached->StopAndDetach();
}

// ---- SpawnPickup -----------------------------------------------------------------------------

XDestructibleActionSpawnPickup::XDestructibleActionSpawnPickup()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionSpawnPickup::ClassTraits()
{
    using C = XDestructibleActionSpawnPickup;
    static const TTraitTable traits{XDestructibleActionPlaced::ClassTraits(),
        TDefaultTraitAttributes{"Pickup Item Name", &C::m_itemName, ""},
    };
    return traits.Link();
}

namespace {

// Armour shows up only for a player with Barkskin; the score multiplier only in the campaign.
bool MaySpawnPickup(const XItemPickup& item)
{
    // Without a host both special kinds are refused, since neither the skill nor the campaign can
    // be confirmed. Items of other kinds pass.
    const XDestructibleActionHost* host = XDestructibleActionHost::Get();
    if (const auto* game = XCast<XItemPickupGame>(&item);
        game && game->GetPickupType() == PICKUP_TYPE_ARMOR && !(host && host->GetLocalPlayerSkillLevel(SKILL_TYPE_BARKSKIN) != 0))
        return false;
    if (const auto* level = XCast<XItemPowerupLevel>(&item); level && level->GetPowerup() &&
        level->GetPowerup()->GetPowerupType() == POWERUP_TYPE_SCORE_MULTIPLIER && !(host && host->IsCampaignMode()))
        return false;
    return true;
}

// A placed item of that item name at the placement in 'container', spawned, lit by the area's
// "Default" light environment when there is an area, playing its spawn animation.
void PlacePickup(XObjectMgr& container, XArea* area, const char* name, const XPlacement& placement)
{
    auto* pickup = new XPlacedItem();
    // The item is named before the pickup joins the container and is activated, so the object
    // already knows what it is when it starts up.
    pickup->SetTraitText("PlacedItem.Item", name);
    pickup->SetName(name);
    container.AddChild(pickup);
    pickup->SetTransform(placement.matrix, true);
    pickup->Activate();
    if (area)
        pickup->SetLightEnvironmentIn(area, "Default");
    pickup->PlayAnimationId(XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_SPAWN));
    // Idles once the spawn is over.
    XAnimArgs idle(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE);
    // Queued, so the idle animation waits behind the spawn animation started above instead of
    // replacing it.
    idle.m_queue = true;
    pickup->PlayAnimationArgs(idle);
}

}  // namespace

void XDestructibleActionSpawnPickup::Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit,
                                             XAmmunitionBase*)
{
    XArea* area = CurrentArea();
    const char* name = m_itemName.Get().GetText();
    // Without an area there is no container to spawn into, so the lookup is skipped and the null
    // ends the action, just as an unknown item name does.
    const XItemPickup* item = area && g_pInventory ? g_pInventory->FindItem(name) : nullptr;
    if (!item || !MaySpawnPickup(*item))
        return;
    XPlacement placement;
    // The unscaled placement lets the pickup keep its own size when the destroyed object was
    // scaled.
    GetUnscaledPlacement(target, subMesh, hit, placement);
    PlacePickup(area->GetSpawnContainer(), area, name, placement);
}

// ---- SpawnObject -----------------------------------------------------------------------------

XDestructibleActionSpawnObject::XDestructibleActionSpawnObject()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionSpawnObject::ClassTraits()
{
    using C = XDestructibleActionSpawnObject;
    static const TTraitTable traits{XDestructibleActionPlaced::ClassTraits(),
        TDefaultTraitAttributes{"Mesh Object Name", &C::m_meshName, ""},
        TDefaultTraitAttributes{"Template Name", &C::m_templateName, ""},
        TDefaultTraitAttributes{"Starting Animation", &C::m_startAnimation, ""},
        XboolTraitAttribute{"Random Start Animation Pos", &C::m_randomStart, false},
        TDefaultTraitAttributes{"Random Animation Rate Modifier", &C::m_randomRate, 0.0f},
        TDefaultTraitAttributes{"Fade In Time", &C::m_fadeInTime, 0.0f},
        TDefaultTraitAttributes{"Spawn Lifespan", &C::m_lifespan, 0.0f},
        TDefaultTraitAttributes{"Dynamic Initial Velocity", &C::m_initialVelocity, 20.0f},
    };
    return traits.Link();
}

// Spawns either a copy of a template object found in the scene or a plain mesh object by name.
// Both then go the same way: into the area's container, animation traits, activation, collidable
// and fades.
void XDestructibleActionSpawnObject::Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit,
                                             XAmmunitionBase*)
{
    XArea* area = CurrentArea();
    XScene* scene = XScene::Current();
    if (!area || !scene)
        return;
    XPlacement placement;
    GetSpawnPlacement(target, subMesh, hit, placement);

    XPlacedObjectMesh* spawned = nullptr;
    const char* templateName = m_templateName.Get().GetText();
    // The template takes precedence over "Mesh Object Name". If it is named but not found, nothing
    // is spawned; the mesh name is no fallback.
    if (templateName[0] != '\0') {
        const auto* templ = XCast<XPlacedObjectMesh>(scene->FindSceneObject(templateName));
        if (!templ)
            return;
        // Created from the template's own type id, so a derived type is copied as that type and
        // not as a plain mesh object.
        spawned = XCast<XPlacedObjectMesh>(CreateObjectByTypeId(templ->GetTypeId()));
        if (!spawned)
            return;
        spawned->SetPlacementOrDefault(&placement);
        spawned->ApplyTemplate(*templ, true);
        spawned->SetMeshName(templ->GetModelName());
        spawned->SetName(templ->GetModelName());
        // Per-sub-mesh shapes (triangle and convex meshes) are not for a thrown copy.
        int shape = templ->GetCollidableShape();
        // A template that sets no shape of its own takes the one its mesh shares, so the test
        // below judges the shape really in use.
        if (shape == XCollidable::SHAPE_NONE && templ->GetMeshObject())
            shape = templ->GetMeshObject()->GetShared().GetCollidableShape();
        const bool collides = templ->IsCollisionEnabledTrait() && shape != XCollidable::SHAPE_TRIANGLE_MESH &&
                              shape != XCollidable::SHAPE_CONVEX_MESH;
        spawned->SetTraitText("Collision.Enable", collides ? "true" : "false");
    } else {
        spawned = new XPlacedObjectMesh();
        spawned->SetPlacementOrDefault(&placement);
        spawned->SetMeshName(m_meshName.Get().GetText());
        spawned->SetName(m_meshName.Get().GetText());
        spawned->SetTraitText("Collision.Enable", "false");
    }
    area->GetSpawnContainer().AddChild(spawned);
    spawned->SetTransform(placement.matrix, true);
    // The animation traits are set before Activate, so they are in place when the object starts
    // up.
    spawned->SetTraitText("Animation.Sequence.Start", m_startAnimation.Get().GetText());
    spawned->SetTraitText("Animation.Use Random Start Position", m_randomStart.Get() ? "true" : "false");
    spawned->SetTraitText("Animation.Random Rate Modifier", std::to_string(m_randomRate.Get()).c_str());
    spawned->Activate();
    if (spawned->IsDynamic()) {
        const float r1 = FastRandom::Random01();
        const float r2 = FastRandom::Random01();
        const float r3 = FastRandom::Random01();
        // A random throw with an upward bias. At the default 20, x and y lie between -10 and 10
        // and z between 0 and 20.
        const Vec3 velocity = Vec3{r3 - 0.5f, r2 - 0.5f, r1} * m_initialVelocity.Get();
        spawned->CreateCollidable(XPlacedObjectMesh::GROUP_DYNAMIC, true, &velocity);
    } else {
        spawned->CreateCollidable(0, false, nullptr);
    }
    spawned->ScheduleFadeOut(true, m_lifespan.Get(), target);
    spawned->SetLightEnvironmentIn(area, "Default");
    if (m_fadeInTime.Get() > 0.0f) {
        // Hidden before the fade begins, so the object is not seen at full strength first.
        spawned->SetVisible(false);
        spawned->GetFadeState().Start(true, m_fadeInTime.Get(), false);
    }
}

// ---- PopupScore ------------------------------------------------------------------------------

int StreakLevelOf(int streakCount)
{
    // Counted in 64 bits: the largest count cannot wrap past the last threshold.
    const int64_t next = int64_t(streakCount) + 1;
    // Counts of 0 to 3 give level 0, 4 to 8 give 1, 9 to 23 give 2, and 24 or more give 3, because
    // the thresholds apply to the count plus one. The result indexes the level arrays of the score
    // and combo pickup actions, which need four entries.
    return next < 5 ? 0 : next < 10 ? 1 : next < 25 ? 2 : 3;
}

XDestructibleActionPopupScore::XDestructibleActionPopupScore()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionPopupScore::ClassTraits()
{
    using C = XDestructibleActionPopupScore;
    static const TTraitTable traits{XDestructibleActionPlaced::ClassTraits(),
        XPopupScoreInfoTraitAttrib{"Popup Score.Level", &C::m_levels},
        TDefaultTraitAttributes{"Popup Score.2x Particle", &C::m_doubleParticle, ""},
        TDefaultTraitAttributes{"Popup Score.3x Particle", &C::m_tripleParticle, ""},
        XboolTraitAttribute{"Popup Score.Is Level Based", &C::m_levelBased, false},
        XboolTraitAttribute{"Popup Score.Player Cant Trigger", &C::m_playerCantTrigger, false},
        XEnumTraitAttribute{"Popup Score.Category", &C::m_category, SCORE_CATEGORY_NONE},
    };
    return traits.Link();
}

// Adds the points for the streak level and shows them as a particle, in campaign play only. A
// second particle marks a double or triple score multiplier.
void XDestructibleActionPopupScore::Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit,
                                            XAmmunitionBase* ammunition)
{
    XDestructibleActionHost* host = XDestructibleActionHost::Get();
    if (!host || !host->IsCampaignMode())
        return;
    // With "Player Cant Trigger" set, the local player's own shots earn nothing. Damage without
    // ammunition has no shooter to ask about and still scores.
    if (m_playerCantTrigger.Get() && ammunition && host->IsLocalPlayer(ammunition->GetShooter().Resolve()))
        return;
    const int level = m_levelBased.Get() ? StreakLevelOf(host->GetLocalPlayerStreakCount()) : 0;
    const PopupScoreInfo& info = m_levels[level];
    // The points are added before the particle is looked at, so a level without a particle scores
    // all the same.
    host->AddLocalPlayerScore(m_category.Get(), info.points);
    if (info.particle.IsEmpty())
        return;
    XPlacement placement;
    GetUnscaledPlacement(target, subMesh, hit, placement);
    Host().SpawnParticleEmitter(info.particle.GetText(), placement.GetPosition());
    const int multiplier = host->GetLocalPlayerScoreMultiplierLevel();
    // Any multiplier but 1 picks the triple's name here, including 0 for none; the test below is
    // what keeps the particle from showing without a multiplier.
    const XString& extra = multiplier == 1 ? m_doubleParticle.Get() : m_tripleParticle.Get();
    if ((multiplier == 1 || multiplier == 2) && !extra.IsEmpty())
        Host().SpawnParticleEmitter(extra.GetText(), placement.GetPosition());
}

// ---- SpawnComboPickup ------------------------------------------------------------------------

XDestructibleActionSpawnComboPickup::XDestructibleActionSpawnComboPickup()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionSpawnComboPickup::ClassTraits()
{
    using C = XDestructibleActionSpawnComboPickup;
    static const TTraitTable traits{XDestructibleActionPlaced::ClassTraits(),
        TArrayTraitAttributes{"Pickup Item Names.Level", &C::m_itemNames, ""},
    };
    return traits.Link();
}

// Spawns the pickup for the current streak level. Unlike the plain pickup action it places the
// item by name, without asking the inventory or MaySpawnPickup.
void XDestructibleActionSpawnComboPickup::Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit,
                                                  XAmmunitionBase*)
{
    XScene* scene = XScene::Current();
    if (!scene)
        return;
    const XDestructibleActionHost* host = XDestructibleActionHost::Get();
    // Without a host the streak counts as 0, which gives the pickup of level 0.
    const int level = StreakLevelOf(host ? host->GetLocalPlayerStreakCount() : 0);
    const char* name = m_itemNames[level].GetText();
    if (name[0] == '\0')
        return;
    XPlacement placement;
    GetUnscaledPlacement(target, subMesh, hit, placement);
    // Goes into the scene's own spawn container, so it works without a current area; the pickup
    // then just gets no "Default" light environment.
    PlacePickup(scene->GetWorldSpawnMgr(), scene->GetCurrentArea(), name, placement);
}

// ---- SpawnDynLight ---------------------------------------------------------------------------

XDestructibleActionSpawnDynLight::XDestructibleActionSpawnDynLight()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleActionSpawnDynLight::ClassTraits()
{
    using C = XDestructibleActionSpawnDynLight;
    static const TTraitTable traits{XDestructibleActionPlaced::ClassTraits(),
        TStructTraitAttributes{"Dynamic Light.Parms", &C::m_parms},
        TDefaultTraitAttributes{"Dynamic Light.Flicker", &C::m_flicker, 0.0f},
        TDefaultTraitAttributes{"Dynamic Light.Flicker.Speed", &C::m_flickerSpeed, 1.0f},
        TDefaultTraitAttributes{"Dynamic Light.Intensity", &C::m_intensity, 1.0f},
        TDefaultTraitAttributes{"Dynamic Light.Fade Out Time", &C::m_fadeOutTime, 1.0f},
        XboolTraitAttribute{"Dynamic Light.Shadow.Caster", &C::m_shadowCaster, false},
    };
    return traits.Link();
}

void XDestructibleActionSpawnDynLight::Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit,
                                               XAmmunitionBase*)
{
    XScene* scene = XScene::Current();
    if (!scene)
        return;
    XPlacement placement;
    GetSpawnPlacement(target, subMesh, hit, placement);
    auto* light = new XLight();
    // The light is named after this action, not after the destroyed object. Its type comes from
    // the same "Dynamic Light.Parms" as the settings that follow.
    scene->GetWorldSpawnMgr().AddChild(light);
    light->SetName(GetName());
    light->Setup(placement, m_parms.Get().type);
    light->SetImpactSettings(m_parms.Get(), m_flicker.Get(), m_flickerSpeed.Get(), m_intensity.Get(),
                             m_shadowCaster.Get());
    // Has to come after SetImpactSettings, whose values it puts to use, and before the fade starts
    // from them.
    light->ApplySettings();
    light->StartFade(m_fadeOutTime.Get(), false, true, false);
}

// ---- registration ----------------------------------------------------------------------------

void RegisterDestructibleTypes()
{
    // Lists the concrete classes only. XDestructibleActionPlaced is left out, as it serves here as
    // a base for the spawning actions. A new action class needs its own entry.
    XRuntimeType::Register<XDestructibleModifierDamageScale>();
    XRuntimeType::Register<XDestructibleActionSubmeshVisibility>();
    XRuntimeType::Register<XDestructibleActionEnableAttachment>();
    XRuntimeType::Register<XDestructibleActionEnableCollidable>();
    XRuntimeType::Register<XDestructibleActionPlayAnimation>();
    XRuntimeType::Register<XDestructibleActionScaleBone>();
    XRuntimeType::Register<XDestructibleActionPlaySound>();
    XRuntimeType::Register<XDestructibleActionRunScript>();
    XRuntimeType::Register<XDestructibleActionSendMessage>();
    XRuntimeType::Register<XDestructibleActionSplashDamage>();
    XRuntimeType::Register<XDestructibleActionChangeState>();
    XRuntimeType::Register<XDestructibleActionPlayFadeText>();
    XRuntimeType::Register<XDestructibleActionPostHudEvent>();
    XRuntimeType::Register<XDestructibleActionImpactEffect>();
    XRuntimeType::Register<XDestructibleActionTimeEffect>();
    XRuntimeType::Register<XDestructibleActionCameraZoom>();
    XRuntimeType::Register<XDestructibleActionSpawnGibs>();
    XRuntimeType::Register<XDestructibleActionSpawnParticles>();
    XRuntimeType::Register<XDestructibleActionSpawnPickup>();
    XRuntimeType::Register<XDestructibleActionSpawnDynLight>();
    XRuntimeType::Register<XDestructibleActionSpawnObject>();
    XRuntimeType::Register<XDestructibleActionPopupScore>();
    XRuntimeType::Register<XDestructibleActionSpawnComboPickup>();
}
