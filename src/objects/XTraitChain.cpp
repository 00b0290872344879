/*
 * Walks the linked tables of an attribute chain. Defaults, loading and saving share ForEachRecord,
 * so all three visit the records in one order and LoadChain reads values in the sequence in which
 * SaveChain wrote them. Copying addresses the tables by level from the root instead, because
 * chains of different depth line up only there.
 */
#include "objects/XTraitChain.h"

namespace {

template <class Visit>
void ForEachRecord(const XTraitAttributeLink& chain, Visit visit)
{
    for (const XTraitAttributeLink* link = &chain; link; link = link->base) {
        // A null record pointer ends each table, so an empty table still holds that null.
        for (XTraitTable record = link->table; *record; ++record)
            visit(**record);
    }
}

int ChainDepth(const XTraitAttributeLink& chain)
{
    int depth = 0;
    for (const XTraitAttributeLink* link = &chain; link; link = link->base)
        ++depth;
    return depth;
}

}  // namespace

void SetChainDefaults(const XTraitAttributeLink& chain, void* owner)
{
    ForEachRecord(chain, [owner](const TTraitAttributes& record) { record.SetDefault(owner); });
}

void LoadChain(XFile& stream, const XTraitAttributeLink& chain, void* owner)
{
    ForEachRecord(chain, [&stream, owner](const TTraitAttributes& record) { record.Read(stream, owner); });
}

void SaveChain(XFileBuffer& buffer, const XTraitAttributeLink& chain, const void* owner)
{
    ForEachRecord(chain, [&buffer, owner](const TTraitAttributes& record) { record.Write(buffer, owner); });
}

XTraitTable GetTraitTableFromBase(const XTraitAttributeLink& chain, int level)
{
    const int depth = ChainDepth(chain);
    if (level < 0 || level >= depth)
        return nullptr;
    const XTraitAttributeLink* link = &chain;
    // With a depth of 3, level 0 takes two steps to the root's table and level 2 takes none.
    for (int steps = depth - 1 - level; steps > 0; --steps)
        link = link->base;
    return link->table;
}

void CopyChain(const XTraitAttributeLink& destinationChain, void* destination, const XTraitAttributeLink& sourceChain,
               const void* source)
{
    for (int level = 0;; ++level) {
        const XTraitTable mine = GetTraitTableFromBase(destinationChain, level);
        const XTraitTable theirs = GetTraitTableFromBase(sourceChain, level);
        // Tables are compared by address, so a level matches only where both classes share the
        // same table.
        if (!mine || !theirs || mine != theirs)
            return;
        for (XTraitTable record = mine; *record; ++record)
            (*record)->CopyValue(destination, source);
    }
}

bool SetChainText(const XTraitAttributeLink& chain, void* owner, const char* key, const char* text, void*& changed)
{
    // Cleared first, so the caller sees null when no record accepts the key.
    changed = nullptr;
    for (const XTraitAttributeLink* link = &chain; link; link = link->base) {
        for (XTraitTable record = link->table; *record; ++record) {
            const TTraitAttributes* field = nullptr;
            if ((*record)->MatchKey(key, field)) {
                (*record)->SetText(owner, text, field, changed);
                return true;
            }
        }
    }
    return false;
}
