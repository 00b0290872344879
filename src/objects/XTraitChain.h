#pragma once
// Walks over an object's attribute chain: the links from its most derived class to the root,
// each class's table in declaration order. Defaults, loading and saving visit every member in
// that order, which is the order of the members in object files (the most derived class's
// first). Copies go level by level from the root and stop at the first level where the two
// chains differ, so two objects of different classes exchange exactly the members of their
// common bases. Setting a member by text stops at the first record that accepts the key.
// The object's classes supply these walks with their chain and the object's address.

#include "objects/TTraitAttributes.h"

void SetChainDefaults(const XTraitAttributeLink& chain, void* owner);
void LoadChain(XFile& stream, const XTraitAttributeLink& chain, void* owner);
void SaveChain(XFileBuffer& buffer, const XTraitAttributeLink& chain, const void* owner);
void CopyChain(const XTraitAttributeLink& destinationChain, void* destination, const XTraitAttributeLink& sourceChain,
               const void* source);

// The table at 'level' counted from the root (0 is the root's); null past the most derived.
XTraitTable GetTraitTableFromBase(const XTraitAttributeLink& chain, int level);

// Sets the member that 'key' names from text. False when no record accepts the key. True when
// one does; 'changed' is then the address of the value that changed, or null when the text
// changed nothing (a name that no enumeration value has).
bool SetChainText(const XTraitAttributeLink& chain, void* owner, const char* key, const char* text, void*& changed);
