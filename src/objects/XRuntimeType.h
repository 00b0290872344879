#pragma once
// The runtime type table: one XRuntimeType record per persistent type id (XTypeIds.h), with
// the record of its base class and the function that creates a default object of the class.
// The tree is fixed when the program is built; the table is numbered on first use, before any
// object can be created: every record reached from record 0 gets the pre-order interval
// [first, last) of its subtree, so "is of kind" is a range test (DynamicCast,
// XFileObjectTyped.h). The other roots keep [0, 0): nothing is ever of their kind, and their
// own objects, numbered 0 like the first root, test as of the first root's kind only.
//
// Create functions are registered at start-up by the library that builds the class (each
// library has one Register...Types function that the engine calls); an id whose class is not
// built yet, like an abstract id, has none. A class that files never name on its own but that
// a lower layer embeds (the area's start positions, a camera) registers an embedded maker
// instead: code asks for it by id, files cannot create it. Game thread only, and registration ends before the
// first object file is read.
//
// Creation by id:
// - CreateObjectByTypeId: no checks, for code that names a known concrete class;
// - CreateObjectByTypeIdChecked: for ids read from files; an id out of range or without create
//   function shows "Invalid object type (%d) in file \"%s\"!\nUpgrade to new engine." and
//   throws QDV_EXCEPTION_TYPE 1.

#include "objects/XTypeIds.h"

#include <cstdint>

class XFileObjectTyped;

struct XRuntimeType {
    using CreateFunction = XFileObjectTyped* (*)();

    const XRuntimeType* parent;   // null for a root
    CreateFunction create;        // null for an abstract class or one not registered yet
    CreateFunction embeddedCreate;  // the embedded maker; null when none is registered
    int32_t first;                // first class number of the subtree
    int32_t last;                 // one past its last class number

    // the table
    static bool IsValidId(int typeId) { return typeId >= 0 && typeId < TypeId::Count; }
    // The record of a valid id.
    static const XRuntimeType& Get(int typeId);
    // The persistent id of a record of the table.
    static int GetTypeId(const XRuntimeType& record);

    // numbering
    // Numbers the whole table from record 0; the other roots keep [0, 0).
    static void NumberAll();
    // Gives 'record' and its subtree the numbers from 'n' on, children in id order; returns
    // one past the last number given.
    static int32_t AssignIntervals(XRuntimeType& record, int32_t n);

    // True when this record is 'kind' or lies in its subtree.
    bool IsKindOf(const XRuntimeType& kind) const { return kind.first <= first && first < kind.last; }

    // registration
    // Installs the create function of a concrete id; false (and nothing changes) for an id out
    // of range or an abstract one.
    static bool Register(int typeId, CreateFunction create);
    // Registers T's default constructor under T's own id.
    template <class T>
    static void Register()
    {
        static_assert(!kTypeIdTable[T::kTypeId].isAbstract, "an abstract id has no create function");
        Register(T::kTypeId, [] { return static_cast<XFileObjectTyped*>(new T); });
    }
    // Installs the embedded maker of an id files cannot create; false for an id out of range.
    static bool RegisterEmbedded(int typeId, CreateFunction create);
    template <class T>
    static void RegisterEmbedded()
    {
        RegisterEmbedded(T::kTypeId, [] { return static_cast<XFileObjectTyped*>(new T); });
    }
    // Removes every create function and embedded maker (tests restore a known table with it).
    static void UnregisterAll();
};

// A new default object of a concrete, registered id; null (and an assertion) otherwise.
XFileObjectTyped* CreateObjectByTypeId(int typeId);
// A new default object of an id's embedded maker; null when none is registered.
XFileObjectTyped* CreateEmbeddedObjectByTypeId(int typeId);
// A new default object of the id read from 'fileName'; see the contract above.
XFileObjectTyped* CreateObjectByTypeIdChecked(int typeId, const char* fileName);
// Shows the invalid-type message for an id read from 'fileName' and throws QDV_EXCEPTION_TYPE 1.
[[noreturn]] void ReportInvalidObjectType(int typeId, const char* fileName);
