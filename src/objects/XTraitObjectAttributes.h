#pragma once
// Attribute records of members that are whole objects.
// - XTraitPtrAttributes: an optional owned object (XTraitPtr<T>) whose class the record names
//   by its runtime type id. Its binary form is one byte, 1 when an object follows and 0 when
//   none does, then the object's complete record. Reading creates the object of the record's
//   id, makes the owner its parent when the owner is a manager, loads it and only then puts it
//   into the member, replacing what the member held.
// - XTraitTypedAttributes and its siblings: an object embedded in its owner (not a trait),
//   stored as its complete record, type id first. XTraitTemplatesAttributes tells the owner
//   that templates are loading for the length of the read (Owner::SetLoadingTemplates);
//   XTraitFrontEndsAttributes adds nothing; XTraitHudScreenAttributes has the owner make its
//   fonts first (Owner::InitFonts), since HUD screens measure text as they load, and reads the
//   record as the owner's other embedded records are read, its type id not checked.
// - XTraitMadeEmbeddedAttributes: an embedded object whose class lies in a layer above the
//   owner's, made by the type-id factory's embedded maker and held through TAutoPtr. Without a
//   maker registered the owner holds none, and reading or writing the record fails with the
//   invalid-type message and the file error (its body could be neither read nor written).
// - XTraitRangesAttributes: an embedded object stored as its members only (no id, no name).
//   Defaulting it also clears its run-time state (Object::ClearRuntimeState); copying copies
//   the members of its own class's table.
// A record of another id than the object's own fails with the invalid-type message and the
// file error before its body is read; an object created for a member that fails to load is
// destroyed and the member keeps what it held. None of them has a text form.

#include "core/TAutoPtr.h"
#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XTraitCollection.h"

#include <type_traits>
#include <utility>

// A new object of 'typeId' for a member that holds objects of kind 'kindId', read from
// 'stream'; an id without class, or a class of another kind, fails as an invalid id in that
// stream does.
XFileObjectTyped* CreateMemberObject(int typeId, int kindId, XFile& stream);

template <class Ptr>
class XTraitPtrAttributes;

template <class T>
class XTraitPtrAttributes<XTraitPtr<T>> : public TTraitAttributes {
public:
    static_assert(std::is_base_of_v<XFileObjectTyped, T>, "owned members hold typed file objects");

    template <class Owner>
    XTraitPtrAttributes(const char* key, XTraitPtr<T> Owner::* member, int typeId)
        : TTraitAttributes(key, MemberOffset(member)), m_typeId(typeId), m_adopt(&Adopt<Owner>)
    {
    }

    int GetDefault() const { return m_typeId; }

    void Read(XFile& stream, void* owner) const override
    {
        uint8_t present = 0;
        stream.ReadPod(present);
        if (!present)
            return;
        TAutoPtr<T> object(static_cast<T*>(CreateMemberObject(m_typeId, T::kTypeId, stream)));
        m_adopt(*object, owner);
        XFileObjectTyped::LoadOwnFromStream(*object, stream);
        At<XTraitPtr<T>>(owner).Get() = std::move(object);
    }
    void Write(XFileBuffer& buffer, const void* owner) const override
    {
        const T* object = At<XTraitPtr<T>>(owner).Get().Get();
        buffer.WriteUInt8(object ? 1 : 0);
        if (object)
            object->Save(buffer);
    }

private:
    template <class Owner>
    static void Adopt(T& object, void* owner)
    {
        if constexpr (requires(Owner* manager) { object.SetParentMgr(manager); })
            object.SetParentMgr(static_cast<Owner*>(owner));
    }

    int m_typeId;
    void (*m_adopt)(T&, void*);
};
template <class T, class Owner>
XTraitPtrAttributes(const char*, XTraitPtr<T> Owner::*, int) -> XTraitPtrAttributes<XTraitPtr<T>>;

// The embedded object of an owner, as its typed base.
template <class Object>
class TEmbeddedObjectAttributes : public TTraitAttributes {
public:
    static_assert(std::is_base_of_v<XFileObjectTyped, Object>, "embedded members are typed file objects");

    template <class Owner>
    TEmbeddedObjectAttributes(const char* key, Object Owner::* member) : TTraitAttributes(key, MemberOffset(member))
    {
    }

    void Read(XFile& stream, void* owner) const override { XFileObjectTyped::LoadOwnFromStream(Embedded(owner), stream); }
    void Write(XFileBuffer& buffer, const void* owner) const override { Embedded(owner).Save(buffer); }

protected:
    Object& Embedded(void* owner) const { return At<Object>(owner); }
    const Object& Embedded(const void* owner) const { return At<Object>(owner); }
};

template <class Object>
class XTraitTypedAttributes : public TEmbeddedObjectAttributes<Object> {
public:
    using TEmbeddedObjectAttributes<Object>::TEmbeddedObjectAttributes;

    void SetDefault(void* owner) const override { this->Embedded(owner).SetTraitDefaults(); }
};
template <class Object, class Owner>
XTraitTypedAttributes(const char*, Object Owner::*) -> XTraitTypedAttributes<Object>;

template <class Object>
class XTraitMadeEmbeddedAttributes : public TTraitAttributes {
public:
    static_assert(std::is_base_of_v<XFileObjectTyped, Object>, "embedded members are typed file objects");

    template <class Owner>
    XTraitMadeEmbeddedAttributes(const char* key, TAutoPtr<Object> Owner::* member, int typeId)
        : TTraitAttributes(key, MemberOffset(member)), m_typeId(typeId)
    {
    }

    int GetDefault() const { return m_typeId; }

    void SetDefault(void* owner) const override
    {
        if (Object* object = At<TAutoPtr<Object>>(owner).Get())
            object->SetTraitDefaults();
    }
    void Read(XFile& stream, void* owner) const override
    {
        Object* object = At<TAutoPtr<Object>>(owner).Get();
        if (!object) {
            int32_t typeId = 0;
            stream.ReadPod(typeId);
            ReportInvalidObjectType(typeId, stream.GetFileName());
        }
        XFileObjectTyped::LoadOwnFromStream(*object, stream);
    }
    void Write(XFileBuffer& buffer, const void* owner) const override
    {
        const Object* object = At<TAutoPtr<Object>>(owner).Get();
        if (!object)
            ReportInvalidObjectType(m_typeId, nullptr);
        object->Save(buffer);
    }

private:
    int m_typeId;
};
template <class Object, class Owner>
XTraitMadeEmbeddedAttributes(const char*, TAutoPtr<Object> Owner::*, int) -> XTraitMadeEmbeddedAttributes<Object>;

template <class Object>
class XTraitFrontEndsAttributes : public TEmbeddedObjectAttributes<Object> {
public:
    using TEmbeddedObjectAttributes<Object>::TEmbeddedObjectAttributes;
};
template <class Object, class Owner>
XTraitFrontEndsAttributes(const char*, Object Owner::*) -> XTraitFrontEndsAttributes<Object>;

template <class Object, class Owner>
class XTraitTemplatesAttributes : public TEmbeddedObjectAttributes<Object> {
public:
    XTraitTemplatesAttributes(const char* key, Object Owner::* member) : TEmbeddedObjectAttributes<Object>(key, member) {}

    void Read(XFile& stream, void* owner) const override
    {
        // Cleared on the way out of a failed read too, so that the next load is not taken for
        // one of templates.
        struct LoadingTemplates {
            Owner& owner;
            explicit LoadingTemplates(Owner& o) : owner(o) { owner.SetLoadingTemplates(true); }
            ~LoadingTemplates() { owner.SetLoadingTemplates(false); }
        } loading(*static_cast<Owner*>(owner));
        TEmbeddedObjectAttributes<Object>::Read(stream, owner);
    }
};
template <class Object, class Owner>
XTraitTemplatesAttributes(const char*, Object Owner::*) -> XTraitTemplatesAttributes<Object, Owner>;

template <class Object, class Owner>
class XTraitHudScreenAttributes : public TEmbeddedObjectAttributes<Object> {
public:
    XTraitHudScreenAttributes(const char* key, Object Owner::* member) : TEmbeddedObjectAttributes<Object>(key, member) {}

    void Read(XFile& stream, void* owner) const override
    {
        static_cast<Owner*>(owner)->InitFonts();
        XFileObjectTyped::LoadFromStream(this->Embedded(owner), stream);
    }
};
template <class Object, class Owner>
XTraitHudScreenAttributes(const char*, Object Owner::*) -> XTraitHudScreenAttributes<Object, Owner>;

template <class Object>
class XTraitRangesAttributes : public TTraitAttributes {
public:
    template <class Owner>
    XTraitRangesAttributes(const char* key, Object Owner::* member) : TTraitAttributes(key, MemberOffset(member))
    {
    }

    void SetDefault(void* owner) const override
    {
        Object& object = At<Object>(owner);
        object.SetTraitDefaults();
        object.ClearRuntimeState();
    }
    void Read(XFile& stream, void* owner) const override
    {
        Object& object = At<Object>(owner);
        object.LoadTraits(stream);
        object.PostLoad();
    }
    void Write(XFileBuffer& buffer, const void* owner) const override { At<Object>(owner).SaveTraits(buffer); }
    void CopyValue(void* destination, const void* source) const override
    {
        Object& to = At<Object>(destination);
        const Object& from = At<Object>(source);
        for (XTraitTable record = to.GetTraitAttributes().table; *record; ++record)
            (*record)->CopyValue(&to, &from);
    }
};
template <class Object, class Owner>
XTraitRangesAttributes(const char*, Object Owner::*) -> XTraitRangesAttributes<Object>;
