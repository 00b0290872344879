/*
 * Makes an object by type id and keeps it in a TAutoPtr until its kind is checked, so the caller
 * receives sole ownership.
 */
#include "objects/XTraitObjectAttributes.h"

XFileObjectTyped* CreateMemberObject(int typeId, int kindId, XFile& stream)
{
    TAutoPtr<XFileObjectTyped> object(CreateObjectByTypeIdChecked(typeId, stream.GetFileName()));
    if (!DynamicCast(object.Get(), kindId))
        ReportInvalidObjectType(typeId, stream.GetFileName());
    return object.Detach();
}
