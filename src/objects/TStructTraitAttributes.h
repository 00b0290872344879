#pragma once
// Attribute records of plain-record members (XTraitStruct<S>). The member's fields are
// described by S's field list; defaults and copies go field by field, and a field is set by text
// under the member's key, a point and the field's key ("Settings.Range"), matched byte for byte.
// The member's own key alone names nothing, and the record as a whole has no text.

#include "objects/TDefaultTraitAttributes.h"
#include "objects/XTraitStruct.h"

template <class Trait>
class TStructTraitAttributes : public TTraitAttributesBase<Trait> {
public:
    using Record = typename Trait::ValueType;
    using TTraitAttributesBase<Trait>::TTraitAttributesBase;

    void SetDefault(void* owner) const override { SetFieldDefaults(Record::TraitFields(), &this->Member(owner).Get()); }
    bool MatchKey(const char* key, const TTraitAttributes*& field) const override
    {
        const TTraitAttributes* match = MatchFieldKey(Record::TraitFields(), this->GetKey(), key);
        if (!match)
            return false;
        field = match;
        return true;
    }
    void SetText(void* owner, const char* text, const TTraitAttributes* field, void*& changed) const override
    {
        if (!field)
            return;
        void* value = reinterpret_cast<char*>(&this->Member(owner).Get()) + field->GetLocation();
        changed = value;
        field->ParseText(value, text);
    }
    void CopyValue(void* destination, const void* source) const override
    {
        CopyFields(Record::TraitFields(), &this->Member(destination).Get(), &this->Member(source).Get());
    }
};
template <class S, class Owner>
TStructTraitAttributes(const char*, XTraitStruct<S> Owner::*) -> TStructTraitAttributes<XTraitStruct<S>>;
