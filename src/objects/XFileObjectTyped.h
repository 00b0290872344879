#pragma once
// XFileObjectTyped, the root of every object that an object file can name: it adds the
// persistent type id (XRuntimeType.h) and a name. Its records are a 4-byte type id followed by
// the body that the class's Load reads; writing a record is the object's own Save, which
// begins with the id.
//
// Reading records:
// - CreateFromStream creates the object of the id it reads (checked: an invalid, abstract or
//   unregistered id shows the invalid-type message and throws QDV_EXCEPTION_TYPE 1), loads and
//   post-loads it. When anything in between throws, the half-loaded object is destroyed and the
//   exception goes on, so objects created by a failed file never survive. A record may demand
//   a kind: an object of another kind fails the same way as an invalid id. Records nest (a
//   manager's record holds its children's); nesting deeper than kMaxRecordNesting fails too.
// - LoadFromStream loads an existing object: the id is read and ignored; an object that fails
//   keeps what it read before the failure. LoadOwnFromStream does the same for a record that
//   must be the object's own (an object member of another object): a record of another id
//   fails as an invalid id does, before its body is read.
//
// Every class with an id of its own declares it with QDV_DECLARE_TYPE (below), which
// also gives the class a reader of its own kind, Class::CreateFromStream, as list members use.

#include "objects/XFileObject.h"
#include "objects/XRuntimeType.h"

#include <type_traits>

class XFileObjectTyped : public XFileObject {
public:
    static constexpr int kTypeId = TypeId::XFileObjectTyped;
    static constexpr int kMaxRecordNesting = 128;

    // identity
    virtual const XRuntimeType& GetTypeRecord() const { return XRuntimeType::Get(kTypeId); }
    virtual int GetTypeId() const { return kTypeId; }
    // The object's name; null when the class has none.
    virtual const char* GetName() const { return nullptr; }
    virtual void SetName(const char*) {}

    // The id in front of the body is consumed by whoever creates the object.
    void Load(XFile&) override {}
    // Writes the type id; subclasses append their body.
    void Save(XFileBuffer& buffer) const override;

    // CopyTraitsFrom, then OnAllTraitsChanged.
    void CopyAndNotify(const XFileObject& source);

    // object records
    static XFileObjectTyped* CreateFromStream(XFile& stream, int kindId = kTypeId);
    static void LoadFromStream(XFileObjectTyped& object, XFile& stream);
    static void LoadOwnFromStream(XFileObjectTyped& object, XFile& stream);
    // 'count' records into 'objects', in order. On failure the objects already read stay in
    // the array, the failed one and the rest are null, and the exception goes on.
    static void CreateArrayFromStream(XFile& stream, XFileObjectTyped** objects, int count);
    static void SaveArray(XFileBuffer& buffer, const XFileObjectTyped* const* objects, int count);
};

// The object when it is of kind 'typeId' (that id's whole subtree), else null.
inline XFileObjectTyped* DynamicCast(XFileObjectTyped* object, int typeId)
{
    if (!object || !XRuntimeType::IsValidId(typeId))
        return nullptr;
    return object->GetTypeRecord().IsKindOf(XRuntimeType::Get(typeId)) ? object : nullptr;
}
inline const XFileObjectTyped* DynamicCast(const XFileObjectTyped* object, int typeId)
{
    return DynamicCast(const_cast<XFileObjectTyped*>(object), typeId);
}

// DynamicCast by T's own id, as a T.
template <class T, class From>
T* XCast(From* object)
{
    static_assert(std::is_base_of_v<XFileObjectTyped, T>, "only typed file objects have kinds");
    return static_cast<T*>(DynamicCast(object, T::kTypeId));
}
template <class T, class From>
const T* XCast(const From* object)
{
    static_assert(std::is_base_of_v<XFileObjectTyped, T>, "only typed file objects have kinds");
    return static_cast<const T*>(DynamicCast(object, T::kTypeId));
}

// Declares the persistent type of a class inside its body: its id, its record, the two virtual
// queries and the reader of records of its kind. Classes that share their base's id declare
// nothing.
#define QDV_DECLARE_TYPE(Class, typeId)                                                            \
public:                                                                                            \
    static constexpr int kTypeId = (typeId);                                                       \
    const XRuntimeType& GetTypeRecord() const override { return XRuntimeType::Get(kTypeId); }      \
    int GetTypeId() const override { return kTypeId; }                                             \
    static Class* CreateFromStream(XFile& stream)                                                  \
    {                                                                                              \
        return static_cast<Class*>(XFileObjectTyped::CreateFromStream(stream, kTypeId));           \
    }                                                                                              \
                                                                                                   \
private:
