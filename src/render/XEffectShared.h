#pragma once
// XEffectShared, the base of every effect kind's parameter block: a reference-counted object
// with the kind's traits (declared by each block class) and the one plain flag every block
// has, which projected text sets on the materials it draws into. Blocks load and save as a
// trait list. Game thread only.

#include "core/XRefCounted.h"
#include "objects/XFileObject.h"

class XFile;
class XFileBuffer;

class XEffectShared : public XFileObject, public XRefCounted {
public:
    void Load(XFile& stream) override { LoadTraits(stream); }
    void Save(XFileBuffer& buffer) const override { SaveTraits(buffer); }

    bool GetSharedFlag() const { return sharedFlag; }
    void SetSharedFlag(bool flag) { sharedFlag = flag; }

protected:
    // Copies every trait's value and design value, and the flag; the kind's own assignment
    // adds its texture pointers (which belong to the resource manager: no references).
    void CopyBlock(const XEffectShared& other)
    {
        CopyTraitsFrom(other);
        sharedFlag = other.sharedFlag;
    }

    bool sharedFlag = false;
};
