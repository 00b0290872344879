#pragma once
// XFileObject, the root of every data-driven object. Its reflected members (traits) are
// described by the attribute chain that GetTraitAttributes returns (TTraitTable.h shows how a
// class declares it); the walks here visit them: defaults, the binary body (most derived
// class first, then each base up to the root: the order of the members in object files),
// copies between objects (root first, only the classes both chains share) and setting one
// member from text by its dotted key. Every constructor of a class with traits ends with
// SetTraitDefaults, so a new object holds its declared defaults.
// Objects belong to the thread that loads and updates them (the game thread).

#include "objects/TTraitAttributes.h"

class XFile;
class XFileBuffer;

class XFileObject {
public:
    XFileObject() = default;
    virtual ~XFileObject() = default;

    // reflection
    // The root's chain, on which every class's chain ends.
    static const XTraitAttributeLink& ClassTraits() { return XTraitAttributeLink::Empty(); }
    // The head link of the class's attribute chain; the root answers the empty chain.
    virtual const XTraitAttributeLink& GetTraitAttributes() const { return XTraitAttributeLink::Empty(); }
    // Every member of the chain gets its default.
    virtual void SetTraitDefaults();

    // the binary body
    virtual void Load(XFile&) {}
    virtual void Save(XFileBuffer&) const {}
    // Called once after Load.
    virtual void PostLoad() {}
    // The members read and written by the chain walk, in file order.
    void LoadTraits(XFile& stream);
    void SaveTraits(XFileBuffer& buffer) const;

    // changes
    // After members changed: the changed trait's value, or null when any may have changed.
    virtual void OnTraitChanged(void* /*member*/) {}
    virtual void OnAllTraitsChanged() { OnTraitChanged(nullptr); }
    // Copies the members of the classes this object and 'source' have in common, root first.
    virtual void CopyTraitsFrom(const XFileObject& source);
    // Sets the member that the dotted key names from text and reports the change; false when
    // no member of the chain takes the key. A text that names no value of an enumerated member
    // changes nothing and reports nothing.
    bool SetTraitText(const char* key, const char* text);

    // The table at 'level' counted from the root (0 is the root's), null past the most derived.
    static XTraitTable GetTraitTableFromBase(const XTraitAttributeLink& chain, int level);
};
