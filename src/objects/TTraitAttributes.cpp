/*
 * Gives the attribute operations their do-nothing defaults, so a record kind overrides just what
 * it supports, and walks null-terminated field tables. A walk passes one record address to the raw
 * operation of each field, which finds its value by its own location. Reading and writing follow
 * the same table order, so reordering a field list changes the binary form.
 */
#include "objects/TTraitAttributes.h"

void TTraitAttributes::SetElementDefault(void*, int) const {}
void TTraitAttributes::SetDefault(void*) const {}
void TTraitAttributes::SetDefaultRaw(void*) const {}

void TTraitAttributes::GetText(const void*, char* buffer, size_t size) const
{
    if (buffer && size > 0)
        buffer[0] = 0;
}

void TTraitAttributes::SetText(void*, const char*, const TTraitAttributes*, void*&) const {}

bool TTraitAttributes::MatchKey(const char* key, const TTraitAttributes*&) const
{
    // A record without a key matches nothing, not even a null key.
    return m_key && key && std::strcmp(m_key, key) == 0;
}

void TTraitAttributes::Read(XFile&, void*) const {}
void TTraitAttributes::Write(XFileBuffer&, const void*) const {}
void TTraitAttributes::ReadRaw(XFile&, void*) const {}
void TTraitAttributes::WriteRaw(XFileBuffer&, const void*) const {}
void TTraitAttributes::ParseText(void*, const char*) const {}
void TTraitAttributes::CopyValue(void*, const void*) const {}
void TTraitAttributes::CopyRaw(void*, const void*) const {}

const XTraitAttributeLink& XTraitAttributeLink::Empty()
{
    // Holding just the terminator, this table ends a walk over the root's members at once. It is
    // static because the link keeps a pointer to it.
    static const TTraitAttributes* const noMembers[] = {nullptr};
    static const XTraitAttributeLink root{nullptr, noMembers};
    return root;
}

void SetFieldDefaults(XTraitTable fields, void* record)
{
    for (; *fields; ++fields)
        (*fields)->SetDefaultRaw(record);
}

void ReadFields(XFile& stream, XTraitTable fields, void* record)
{
    for (; *fields; ++fields)
        (*fields)->ReadRaw(stream, record);
}

void WriteFields(XFileBuffer& buffer, XTraitTable fields, const void* record)
{
    for (; *fields; ++fields)
        (*fields)->WriteRaw(buffer, record);
}

void CopyFields(XTraitTable fields, void* destination, const void* source)
{
    for (; *fields; ++fields)
        (*fields)->CopyRaw(destination, source);
}

const TTraitAttributes* MatchFieldKey(XTraitTable fields, const char* recordKey, const char* key)
{
    // key = recordKey "." fieldKey, compared in place rather than formatted into a buffer, so
    // that no length cuts a key short.
    if (!recordKey || !key)
        return nullptr;
    const size_t recordLength = std::strlen(recordKey);
    // A key shorter than the record's fails in strncmp, so key[recordLength] is read only when it
    // lies within the text or on its terminator. With record key "Rumble", the key "Rumble" stops
    // at 0 and "RumbleX.Heavy" at 'X'; both are refused.
    if (std::strncmp(key, recordKey, recordLength) != 0 || key[recordLength] != '.')
        return nullptr;
    const char* fieldKey = key + recordLength + 1;
    for (; *fields; ++fields) {
        // Fields without a key are passed over, and the first of two equal keys wins.
        const char* candidate = (*fields)->GetKey();
        if (candidate && std::strcmp(candidate, fieldKey) == 0)
            return *fields;
    }
    return nullptr;
}
