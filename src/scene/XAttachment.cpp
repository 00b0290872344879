/*
 * Turns the attachment definitions of a mesh into live scene objects on an owner. CreateOn drives
 * it: it binds the bone, lets the kind's CreateObject make and configure the object, then sets
 * visibility, attaches and activates. The kinds put their object into the sub-manager of the
 * owner's manager, through AddToOwner or the manager's own create calls, and pass most settings on
 * as trait text under the target's keys. Null from any step means nothing was made and nothing is
 * left for the caller to free.
 */
#include "scene/XAttachment.h"

#include "anim/XSkeleton.h"
#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTextTraits.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumNameTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XHudScreen.h"
#include "objects/XObjectMgr.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "scene/XCollisionObject.h"
#include "scene/XLight.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XPosition.h"


namespace {

// A placed object of a class that may be built above the scene; null when it is not
// registered.
XPlacedObject* CreateRegistered(int typeId)
{
    // The id is checked before its table entry is read, and an entry without a create function
    // counts as not registered.
    if (!XRuntimeType::IsValidId(typeId) || !XRuntimeType::Get(typeId).create)
        return nullptr;
    XFileObjectTyped* object = CreateObjectByTypeId(typeId);
    if (auto* placed = XCast<XPlacedObject>(object))
        return placed;
    // An object of some other class is deleted here, because the caller gets only null and could
    // not free it. Deleting a null pointer does nothing.
    delete object;
    return nullptr;
}

// Sets a trait of 'object' from a value through the value's own text form.
template <class Traits, class T>
void SetTextOf(XFileObject& object, const char* key, const T& value)
{
    // The text form of a value has these 128 bytes to fit in; Format is given the size.
    char text[128];
    Traits::Format(value, text, sizeof text);
    object.SetTraitText(key, text);
}

void SetFloatText(XFileObject& object, const char* key, float value)
{
    SetTextOf<TTextTraits<float>>(object, key, value);
}

void SetBoolText(XFileObject& object, const char* key, bool value)
{
    SetTextOf<TTextTraits<bool>>(object, key, value);
}

template <class E>
void SetEnumText(XFileObject& object, const char* key, E value)
{
    // A value that has no name in the enum's table leaves the trait as it was.
    if (const char* name = EnumNameTable<E>().NameOf(static_cast<int>(value)))
        object.SetTraitText(key, name);
}

}  // namespace

// --- the base ---

XAttachment::XAttachment()
{
    // Virtual calls made while this constructor runs stop at this class, so each kind with traits
    // of its own repeats the call in its own constructor. XAttachmentLocation adds no traits and
    // needs none.
    SetTraitDefaults();
}

const XTraitAttributeLink& XAttachment::ClassTraits()
{
    using C = XAttachment;
    // Built once, on the first call, and chained to the parent's traits. The tables of the kinds
    // start from this one in the same way, so the common "Attach." traits belong to every kind.
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XPlacementTraitAttribute{"Attach.Placement", &C::m_placement},
        TDefaultTraitAttributes{"Attach.Node", &C::m_node, nullptr},
        XEnumTraitAttribute{"Attach.Visibility", &C::m_visibility, ATTACH_VISIBILITY(1)},
        XboolTraitAttribute{"Attach.Ignore Set Visible", &C::m_ignoreSetVisible, false},
        XboolTraitAttribute{"Attach.Scale With Parent", &C::m_scaleWithParent, false},
    };
    return traits.Link();
}

void XAttachment::Load(XFile& stream)
{
    // The order must match Save exactly, or everything after the first difference is read from the
    // wrong place. No kind overrides Load, so this one LoadTraits call has to bring in the kinds'
    // own traits too.
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_name);
    LoadTraits(stream);
}

void XAttachment::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_name);
    SaveTraits(buffer);
}

void XAttachment::CopyTraitsFrom(const XFileObject& source)
{
    // The name is a plain member, not a trait, so the trait copy passes it by. A source that is no
    // attachment leaves the name alone. The mesh and bone are not copied either: they come from
    // BindToMesh.
    XFileObjectTyped::CopyTraitsFrom(source);
    if (const auto* attachment = dynamic_cast<const XAttachment*>(&source))
        m_name = attachment->m_name;
}

void XAttachment::BindToMesh(const XMeshObject* mesh)
{
    m_ownerMesh = mesh;
    // Cleared first, so that a bone found in an earlier mesh does not survive binding to no mesh,
    // to one without a skeleton, or with an empty node name.
    m_boneIndex = -1;
    const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (skeleton && !m_node.Get().IsEmpty())
        m_boneIndex = skeleton->FindBone(m_node.Get().GetText());
}

XSceneObject* XAttachment::CreateOn(XPlacedObject& owner)
{
    // The attachment is shared by the owners that use its mesh, so the bone is looked up again for
    // the one at hand. This must come before AttachTo, which receives this attachment as the
    // attachment point.
    BindToMesh(owner.GetMeshObject());
    XSceneObject* object = CreateObject(owner);
    if (!object)
        return nullptr;
    // Both must agree: a hidden owner starts its objects hidden whatever the attachment says, and
    // any visibility other than VISIBILITY_VISIBLE starts hidden even on a shown owner.
    const bool visible = owner.IsVisible() && GetVisibility() == VISIBILITY_VISIBLE;
    auto* placed = XCast<XPlacedObject>(object);
    // Only a placed object is attached to the owner; any other kind of scene object gets just its
    // visibility and its activation.
    if (placed) {
        placed->SetVisible(visible, false);
        placed->AttachTo(&owner, this);
    } else {
        object->SetVisible(visible);
    }
    // Activation waits until visibility and attachment are set, so the object already has its
    // parent when it starts.
    XSceneObject::ActivateObject(object);
    // Activation resets a moveable object to where it started: it belongs at the point.
    if (placed)
        placed->RefreshAttachedTransform();
    return object;
}

bool XAttachment::AddToOwner(XPlacedObject& owner, XSceneObject& object) const
{
    // Takes over the object in either case: the manager receives it, or it is deleted here. After
    // false the caller must not touch it again. The name is set before AddChild, so the object
    // joins the manager already named.
    XObjectMgr* manager = owner.GetParentMgr();
    if (!manager) {
        delete &object;
        return false;
    }
    object.SetName(m_name.GetText());
    manager->GetSubMgr()->AddChild(&object);
    return true;
}

bool XAttachment::SetupAttachedObject(XPlacedObject& owner, XPlacedObject& object) const
{
    // On false the object is already gone, so nothing below may run.
    if (!AddToOwner(owner, object))
        return false;
    // The default placement is only a start: CreateOn later attaches the object and moves it to
    // the attachment point.
    object.SetPlacementOrDefault(nullptr);
    object.SetName(m_name.GetText());
    object.SetMoveable(owner.IsMoveable());
    SetBoolText(object, "Collision.Terrain.Collide", owner.CollidesWithTerrain());
    return true;
}

// --- particles ---

XAttachmentPartSys::XAttachmentPartSys()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAttachmentPartSys::ClassTraits()
{
    using C = XAttachmentPartSys;
    static const TTraitTable traits{XAttachment::ClassTraits(),
        TDefaultTraitAttributes{"Attach.Particle", &C::m_particle, nullptr},
        XEnumTraitAttribute{"Attach.Particle.Bone Traversal", &C::m_boneTraversal, ATTACH_PARTICLE_BONE_TRAVERSAL(0)},
    };
    return traits.Link();
}

XSceneObject* XAttachmentPartSys::CreateObject(XPlacedObject& owner)
{
    XObjectMgr* manager = owner.GetParentMgr();
    if (m_particle.Get().IsEmpty() || !manager)
        return nullptr;
    // The manager makes the emitter itself, so AddToOwner is not used and the name is set
    // afterwards. The bone traversal is passed at creation.
    XSceneObject* emitter = manager->GetSubMgr()->CreateEmitter(m_particle.Get().GetText(), XPlacement(), 0,
                                                                m_boneTraversal.Get());
    if (emitter)
        emitter->SetName(GetAttachmentName());
    return emitter;
}

XAttachmentParticleEffector::XAttachmentParticleEffector()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAttachmentParticleEffector::ClassTraits()
{
    using C = XAttachmentParticleEffector;
    static const TTraitTable traits{XAttachment::ClassTraits(),
        TDefaultTraitAttributes{"Effector.Particle", &C::m_particle, nullptr},
        TDefaultTraitAttributes{"Effector.Gravity", &C::m_gravity, 0.0f},
    };
    return traits.Link();
}

XSceneObject* XAttachmentParticleEffector::CreateObject(XPlacedObject& owner)
{
    XObjectMgr* manager = owner.GetParentMgr();
    // Unlike the emitter, an effector is still requested when the particle name is empty; only an
    // owner without a manager stops it here.
    if (!manager)
        return nullptr;
    XSceneObject* effector = manager->GetSubMgr()->CreateEffector(XPlacement(), m_particle.Get().GetText(), m_gravity);
    if (effector)
        effector->SetName(GetAttachmentName());
    return effector;
}

// --- meshes ---

XAttachmentMesh::XAttachmentMesh()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAttachmentMesh::ClassTraits()
{
    using C = XAttachmentMesh;
    static const TTraitTable traits{XAttachment::ClassTraits(),
        TDefaultTraitAttributes{"Attach.RtgName", &C::m_meshName, nullptr},
        TDefaultTraitAttributes{"Attach.Animation.Sequence.Start", &C::m_startSequence, nullptr},
    };
    return traits.Link();
}

XSceneObject* XAttachmentMesh::CreateObject(XPlacedObject& owner)
{
    // Without a name there is no mesh to make: the mesh found for another attachment (or
    // another owner) is never taken instead.
    if (m_meshName.Get().IsEmpty())
        return nullptr;
    // The result is stored even when it is null, so GetFoundMesh does not go on reporting an
    // earlier mesh after a failed lookup.
    m_found = XMeshTable::FindMeshObject(m_meshName.Get().GetText());
    if (!m_found)
        return nullptr;
    XPlacedObject* object = nullptr;
    // Stays null for a HUD owner. The pointer is tested again below, where only a placed mesh is
    // given the start sequence.
    auto* mesh = DynamicCast(&owner, TypeId::XHudObject) ? nullptr : new XPlacedObjectMesh;
    if (mesh) {
        object = mesh;
    } else {
        // A HUD object's mesh is a HUD object too, drawn the way its owner is.
        object = NewHudObject(owner);
        if (!object)
            return nullptr;
        SetBoolText(*object, "Render.Orthographic", owner.IsOrthographic());
    }
    // The object joins the manager before it receives its mesh. A refusal has already deleted it,
    // so returning null leaks nothing.
    if (!AddToOwner(owner, *object))
        return nullptr;
    // The attachment keeps the mesh as const while InitSpawned takes a non-const pointer, hence
    // the cast.
    object->InitSpawned(const_cast<XMeshObject*>(m_found), nullptr, false);
    object->SetMoveable(owner.IsMoveable());
    if (mesh)
        mesh->SetTraitText("Animation.Sequence.Start", m_startSequence.Get().GetText());
    return object;
}

XPlacedObject* XAttachmentMesh::NewHudObject(XPlacedObject& owner)
{
    // The HUD manager the owner belongs to makes it; an owner outside any, the main HUD.
    XHudScreen* hud = nullptr;
    // Climbs from the owner's manager through its parents and stops at the first HUD screen, so
    // the nearest one wins when they are nested.
    for (XObjectMgr* manager = owner.GetParentMgr(); manager && !hud; manager = manager->GetParentMgr())
        hud = XCast<XHudScreen>(manager);
    if (!hud)
        hud = g_pMainHud;
    // Without a main HUD either, nothing is made and the caller gets null. An object that is made
    // but is not a placed one is deleted below.
    XSceneObject* made = hud ? hud->CreateHudObject() : nullptr;
    auto* object = XCast<XPlacedObject>(made);
    if (made && !object)
        delete made;
    return object;
}

// --- lights ---

XAttachmentLight::XAttachmentLight()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAttachmentLight::ClassTraits()
{
    using C = XAttachmentLight;
    static const TTraitTable traits{XAttachment::ClassTraits(),
        TStructTraitAttributes{"Parms", &C::m_parms},
        TColorTraitAttributes{"Parms.Diffuse", &C::m_diffuse, XColorFloat(1.0f, 1.0f, 1.0f, 1.0f)},
        TDefaultTraitAttributes{"Light.Flicker", &C::m_flicker, 0.0f},
        TDefaultTraitAttributes{"Light.Flicker.Speed", &C::m_flickerSpeed, 1.0f},
        TDefaultTraitAttributes{"Light.Intensity", &C::m_intensity, 1.0f},
        XboolTraitAttribute{"Light.Shadow.Caster", &C::m_shadowCaster, false},
    };
    return traits.Link();
}

XSceneObject* XAttachmentLight::CreateObject(XPlacedObject& owner)
{
    auto* light = new XLight;
    // AddToOwner deletes the light when it refuses it, so the pointer is dead on this path.
    if (!AddToOwner(owner, *light))
        return nullptr;
    const D3DLIGHT8EX& parms = m_parms.Get();
    // The type goes in through Setup, the rest as trait text. The light's keys differ from the
    // attachment's: "Light.Flicker" here becomes "Flicker.Amplitude" there, so renaming a trait on
    // either side means changing this list.
    light->Setup(XPlacement(), parms.type);
    SetFloatText(*light, "Settings.Range", parms.range);
    SetFloatText(*light, "Settings.Range.Spot.Cone.Falloff", parms.falloff);
    SetFloatText(*light, "Settings.Falloff Curve.A0", parms.attenuation0);
    SetFloatText(*light, "Settings.Falloff Curve.A1", parms.attenuation1);
    SetFloatText(*light, "Settings.Falloff Curve.A2", parms.attenuation2);
    // The cone angles use the angle traits' text form instead of the plain float one. As in
    // Direct3D, theta is the inner cone and phi the outer.
    SetTextOf<XAngleTextTraits>(*light, "Settings.Range.Spot.Cone.Inner", parms.theta);
    SetTextOf<XAngleTextTraits>(*light, "Settings.Range.Spot.Cone.Outer", parms.phi);
    SetTextOf<TTextTraits<XColorFloat>>(*light, "Settings.Color.Specular", parms.specular);
    SetFloatText(*light, "Flicker.Amplitude", m_flicker);
    SetFloatText(*light, "Flicker.Speed", m_flickerSpeed);
    SetFloatText(*light, "Settings.Intensity", m_intensity);
    SetBoolText(*light, "Shadow.Shadow Caster", m_shadowCaster);
    // The diffuse color comes from its own trait, not from the parms record.
    SetTextOf<TTextTraits<XColorFloat>>(*light, "Settings.Diffuse", m_diffuse.Get());
    // Called once after the last trait, so the light is brought up to date from the complete set.
    // A setting added later belongs above this line.
    light->OnAllTraitsChanged();
    return light;
}

// --- locations and collision ---

XSceneObject* XAttachmentLocation::CreateObject(XPlacedObject& owner)
{
    auto* position = new XPosition;
    // The pointer is returned only on success; on failure SetupAttachedObject has deleted the
    // object.
    return SetupAttachedObject(owner, *position) ? position : nullptr;
}

XAttachmentCollision::XAttachmentCollision()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAttachmentCollision::ClassTraits()
{
    using C = XAttachmentCollision;
    static const TTraitTable traits{XAttachment::ClassTraits(),
        XEnumTraitAttribute{"Attach.Collision.Shape", &C::m_shape, EShapeType(2)},
        XEnumTraitAttribute{"Attach.Collision.Behavior", &C::m_behavior, COLLISION_BEHAVIOR(0)},
    };
    return traits.Link();
}

XSceneObject* XAttachmentCollision::CreateObject(XPlacedObject& owner)
{
    auto* collision = new XCollisionObject;
    if (!SetupAttachedObject(owner, *collision))
        return nullptr;
    // Shape and behavior go through typed setters, not trait text, and are in place before
    // CreateOn activates the object.
    collision->SetShape(m_shape.Get());
    collision->SetBehavior(m_behavior.Get());
    return collision;
}

// --- triggers, occluders, sounds ---

XAttachmentTrigger::XAttachmentTrigger()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAttachmentTrigger::ClassTraits()
{
    using C = XAttachmentTrigger;
    static const TTraitTable traits{XAttachment::ClassTraits(),
        XEnumTraitAttribute{"Trigger.Type", &C::m_type, ATTACH_TRIGGER(0)},
        XEnumTraitAttribute{"Trigger.In.Message", &C::m_inMessage, MESSAGE_ENUM(0)},
        TDefaultTraitAttributes{"Trigger.In.UserData", &C::m_inUserData, nullptr},
        XEnumTraitAttribute{"Trigger.Out.Message", &C::m_outMessage, MESSAGE_ENUM(0)},
        TDefaultTraitAttributes{"Trigger.Out.UserData", &C::m_outUserData, nullptr},
    };
    return traits.Link();
}

int XAttachmentTrigger::TriggerTypeId(int triggerType)
{
    // 0 and every value not listed make a sphere. Since "Trigger.Type" defaults to 0, a trigger
    // attachment that never sets it makes a sphere too.
    switch (triggerType) {
    case 1: return TypeId::XTriggerPlane;
    case 2: return TypeId::XTriggerCylinder;
    case 3: return TypeId::XTriggerCube;
    default: return TypeId::XTriggerSphere;
    }
}

XSceneObject* XAttachmentTrigger::CreateObject(XPlacedObject& owner)
{
    auto* trigger = CreateRegistered(TriggerTypeId(m_type.Get()));
    // The null test has to come first, because SetupAttachedObject takes a reference. When the
    // set-up fails it has deleted the trigger itself.
    if (!trigger || !SetupAttachedObject(owner, *trigger))
        return nullptr;
    // Messages travel by enum name, the user data as plain strings. A message without a name keeps
    // the trigger's own default.
    SetEnumText(*trigger, "Trigger.In.Message", m_inMessage.Get());
    trigger->SetTraitText("Trigger.In.UserData", m_inUserData.Get().GetText());
    SetEnumText(*trigger, "Trigger.Out.Message", m_outMessage.Get());
    trigger->SetTraitText("Trigger.Out.UserData", m_outUserData.Get().GetText());
    return trigger;
}

XAttachmentOccluder::XAttachmentOccluder()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAttachmentOccluder::ClassTraits()
{
    using C = XAttachmentOccluder;
    static const TTraitTable traits{XAttachment::ClassTraits(),
        XEnumTraitAttribute{"Occluder.Type", &C::m_type, ATTACH_TRIGGER(1)},
    };
    return traits.Link();
}

XSceneObject* XAttachmentOccluder::CreateObject(XPlacedObject& owner)
{
    // Made by type id, so this code needs no occluder header and gets null where the class is not
    // registered.
    auto* occluder = CreateRegistered(TypeId::XOccluderPlane);
    if (!occluder || !SetupAttachedObject(owner, *occluder))
        return nullptr;
    return occluder;
}

XAttachmentSound::XAttachmentSound()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAttachmentSound::ClassTraits()
{
    using C = XAttachmentSound;
    static const TTraitTable traits{XAttachment::ClassTraits(),
        TDefaultTraitAttributes{"Sound.CueName", &C::m_cue, nullptr},
        XboolTraitAttribute{"Sound.PauseMusic", &C::m_pauseMusic, false},
        XboolTraitAttribute{"Sound.RandomizePlayback", &C::m_randomize, false},
        TDefaultTraitAttributes{"Sound.RandomTime.Min", &C::m_randomMin, 0.0f},
        TDefaultTraitAttributes{"Sound.RandomTime.Max", &C::m_randomMax, 0.0f},
    };
    return traits.Link();
}

XSceneObject* XAttachmentSound::CreateObject(XPlacedObject& owner)
{
    auto* sound = CreateRegistered(TypeId::XSoundObjectGame);
    if (!sound || !SetupAttachedObject(owner, *sound))
        return nullptr;
    // The bank is fixed; only the cue within it comes from the attachment. The remaining keys are
    // spelled the same on the attachment and on the sound object.
    sound->SetTraitText("Sound.BankName", "SFX");
    sound->SetTraitText("Sound.CueName", m_cue.Get().GetText());
    SetBoolText(*sound, "Sound.PauseMusic", m_pauseMusic);
    SetBoolText(*sound, "Sound.RandomizePlayback", m_randomize);
    SetFloatText(*sound, "Sound.RandomTime.Min", m_randomMin);
    SetFloatText(*sound, "Sound.RandomTime.Max", m_randomMax);
    return sound;
}

void RegisterAttachmentTypes()
{
    // A new kind needs a line here before it can be made from its type id. The base XAttachment is
    // left out, as its CreateObject makes nothing.
    XRuntimeType::Register<XAttachmentPartSys>();
    XRuntimeType::Register<XAttachmentParticleEffector>();
    XRuntimeType::Register<XAttachmentMesh>();
    XRuntimeType::Register<XAttachmentLight>();
    XRuntimeType::Register<XAttachmentLocation>();
    XRuntimeType::Register<XAttachmentCollision>();
    XRuntimeType::Register<XAttachmentTrigger>();
    XRuntimeType::Register<XAttachmentOccluder>();
    XRuntimeType::Register<XAttachmentSound>();
}
