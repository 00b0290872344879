#pragma once
// XAttachment and its kinds: definitions, stored with a mesh object, of the scene objects made
// on every placed object that uses the mesh and that stay attached to it (a light at a bulb, a
// particle emitter at a torch, a trigger round a door, a sound on a machine, a collision shape
// on a prop, a second mesh on a bone, a location, an occluder, a particle effector).
//
// CreateOn makes the kind's object in the sub-manager of the owner's manager, named after the
// attachment, attaches it at "Attach.Placement" (to the bone "Attach.Node" names, when the
// owner's skeleton has it), shows it as "Attach.Visibility" says when the owner is shown, and
// activates it. The owner deletes what was made when it deactivates. A kind that cannot make
// its object (no mesh of "Attach.RtgName", no particle name, a class that is not built in)
// makes nothing, and the owner goes on without it.
//
// Record: the typed header, the name string, then every trait. Attachments are loaded and
// owned by their mesh object and do not change at run time, except the mesh each binds to.
// Game thread only.

#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"
#include "scene/XAttachmentPoint.h"

class XMeshObject;
class XPlacedObject;
class XSceneObject;

class XAttachment : public XFileObjectTyped, public XAttachmentPoint {
    QDV_DECLARE_TYPE(XAttachment, TypeId::XAttachment)

public:
    XAttachment();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    void CopyTraitsFrom(const XFileObject& source) override;

    // The name the created object takes (GetName answers null: the typed base keeps none).
    const char* GetAttachmentName() const { return m_name.GetText(); }
    virtual void SetAttachmentName(const char* name) { m_name = name; }

    // The mesh object the attachment belongs to, and the bone of "Attach.Node" in its
    // skeleton (-1 for no node or no such bone).
    void BindToMesh(const XMeshObject* mesh);
    const XMeshObject* GetOwnerMesh() const { return m_ownerMesh; }

    // Makes the object on 'owner' and attaches it (see the top); null when nothing was made.
    XSceneObject* CreateOn(XPlacedObject& owner);
    // The kind's object, in the owner's manager; the base makes none.
    virtual XSceneObject* CreateObject(XPlacedObject& /*owner*/) { return nullptr; }

    // XAttachmentPoint
    const XPlacement& GetAttachPlacement() const override { return m_placement.Get(); }
    int GetBoneIndex() const override { return m_boneIndex; }
    bool IgnoresSetVisible() const override { return m_ignoreSetVisible; }
    int GetVisibility() const override { return m_visibility.Get(); }
    bool ScalesWithParent() const override { return m_scaleWithParent; }
    const char* GetNode() const { return m_node.Get().GetText(); }

protected:
    // The common set-up: in the owner's sub-manager, named, at the default placement, moveable
    // and terrain-colliding as the owner is.
    // False, with the object deleted, when the owner is in no manager.
    bool SetupAttachedObject(XPlacedObject& owner, XPlacedObject& object) const;
    // Adds 'object' to the sub-manager of the owner's manager and names it; an owner in no
    // manager has nowhere to keep it: false, and the object is deleted.
    bool AddToOwner(XPlacedObject& owner, XSceneObject& object) const;

private:
    XString m_name;
    const XMeshObject* m_ownerMesh = nullptr;
    int m_boneIndex = -1;
    XTraitPlacement m_placement;
    XTraitString m_node;
    XTraitEnum<ATTACH_VISIBILITY> m_visibility;
    XTraitbool m_ignoreSetVisible;
    XTraitbool m_scaleWithParent;
};

class XAttachmentPartSys : public XAttachment {
    QDV_DECLARE_TYPE(XAttachmentPartSys, TypeId::XAttachmentPartSys)

public:
    XAttachmentPartSys();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    XSceneObject* CreateObject(XPlacedObject& owner) override;

private:
    XTraitString m_particle;
    XTraitEnum<ATTACH_PARTICLE_BONE_TRAVERSAL> m_boneTraversal;
};

class XAttachmentParticleEffector : public XAttachment {
    QDV_DECLARE_TYPE(XAttachmentParticleEffector, TypeId::XAttachmentParticleEffector)

public:
    XAttachmentParticleEffector();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    XSceneObject* CreateObject(XPlacedObject& owner) override;

private:
    XTraitString m_particle;
    XTraitFloat m_gravity;
};

// A second placed mesh. The mesh of "Attach.RtgName" is looked up in the mesh table and kept
// by this attachment alone; an attachment without a name makes nothing.
class XAttachmentMesh : public XAttachment {
    QDV_DECLARE_TYPE(XAttachmentMesh, TypeId::XAttachmentMesh)

public:
    XAttachmentMesh();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // A placed mesh of the mesh named "Attach.RtgName"; on a HUD object a HUD object of it,
    // made by the HUD manager, orthographic when the owner is.
    XSceneObject* CreateObject(XPlacedObject& owner) override;
    const XMeshObject* GetFoundMesh() const { return m_found; }

private:
    static XPlacedObject* NewHudObject(XPlacedObject& owner);

    XTraitString m_meshName;
    XTraitString m_startSequence;
    const XMeshObject* m_found = nullptr;
};

class XAttachmentLight : public XAttachment {
    QDV_DECLARE_TYPE(XAttachmentLight, TypeId::XAttachmentLight)

public:
    XAttachmentLight();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    XSceneObject* CreateObject(XPlacedObject& owner) override;

private:
    XTraitStruct<D3DLIGHT8EX> m_parms;
    XTraitColorFloat m_diffuse;
    XTraitFloat m_flicker;
    XTraitFloat m_flickerSpeed;
    XTraitFloat m_intensity;
    XTraitbool m_shadowCaster;
};

class XAttachmentLocation : public XAttachment {
    QDV_DECLARE_TYPE(XAttachmentLocation, TypeId::XAttachmentLocation)

public:
    XSceneObject* CreateObject(XPlacedObject& owner) override;
};

class XAttachmentCollision : public XAttachment {
    QDV_DECLARE_TYPE(XAttachmentCollision, TypeId::XAttachmentCollision)

public:
    XAttachmentCollision();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    XSceneObject* CreateObject(XPlacedObject& owner) override;

private:
    XTraitEnum<EShapeType> m_shape;
    XTraitEnum<COLLISION_BEHAVIOR> m_behavior;
};

class XAttachmentTrigger : public XAttachment {
    QDV_DECLARE_TYPE(XAttachmentTrigger, TypeId::XAttachmentTrigger)

public:
    XAttachmentTrigger();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    XSceneObject* CreateObject(XPlacedObject& owner) override;
    // The trigger class each "Trigger.Type" makes.
    static int TriggerTypeId(int triggerType);

private:
    XTraitEnum<ATTACH_TRIGGER> m_type;
    XTraitEnum<MESSAGE_ENUM> m_inMessage;
    XTraitString m_inUserData;
    XTraitEnum<MESSAGE_ENUM> m_outMessage;
    XTraitString m_outUserData;
};

class XAttachmentOccluder : public XAttachment {
    QDV_DECLARE_TYPE(XAttachmentOccluder, TypeId::XAttachmentOccluder)

public:
    XAttachmentOccluder();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // Every "Occluder.Type" makes a plane occluder.
    XSceneObject* CreateObject(XPlacedObject& owner) override;

private:
    XTraitEnum<ATTACH_TRIGGER> m_type;
};

class XAttachmentSound : public XAttachment {
    QDV_DECLARE_TYPE(XAttachmentSound, TypeId::XAttachmentSound)

public:
    XAttachmentSound();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    XSceneObject* CreateObject(XPlacedObject& owner) override;

private:
    XTraitString m_cue;
    XTraitbool m_pauseMusic;
    XTraitbool m_randomize;
    XTraitFloat m_randomMin;
    XTraitFloat m_randomMax;
};

// Registers the attachment kinds in the runtime type table.
void RegisterAttachmentTypes();
