/*
 * Runs the trait walks on whatever chain the virtual GetTraitAttributes returns, so derived
 * classes share them.
 */
#include "objects/XFileObject.h"

#include "objects/XTraitChain.h"

void XFileObject::SetTraitDefaults()
{
    SetChainDefaults(GetTraitAttributes(), this);
}

void XFileObject::LoadTraits(XFile& stream)
{
    LoadChain(stream, GetTraitAttributes(), this);
}

void XFileObject::SaveTraits(XFileBuffer& buffer) const
{
    SaveChain(buffer, GetTraitAttributes(), this);
}

void XFileObject::CopyTraitsFrom(const XFileObject& source)
{
    CopyChain(GetTraitAttributes(), this, source.GetTraitAttributes(), &source);
}

bool XFileObject::SetTraitText(const char* key, const char* text)
{
    void* changed = nullptr;
    if (!SetChainText(GetTraitAttributes(), this, key, text, changed))
        return false;
    // Null here means the key was found but the text altered nothing, such as an unknown
    // enumeration name; the call still returns true.
    if (changed)
        OnTraitChanged(changed);
    return true;
}

XTraitTable XFileObject::GetTraitTableFromBase(const XTraitAttributeLink& chain, int level)
{
    // The leading :: picks the free function; without it this member would call itself endlessly.
    return ::GetTraitTableFromBase(chain, level);
}
