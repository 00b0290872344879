/*
 * Builds the table of type records once, numbers it as a tree and creates objects through the
 * functions registered in it. RawTable links each record to its parent, and Table adds the
 * numbering on first use. Registration writes to the records, and the creation functions look them
 * up by id through Get.
 */
#include "objects/XRuntimeType.h"

#include "core/XMemory.h"
#include "core/XMessageBox.h"

#include <cassert>

namespace {

// The records with their parents, not numbered yet.
XRuntimeType* RawTable()
{
    static XRuntimeType* const table = [] {
        static XRuntimeType records[TypeId::Count];
        for (int id = 0; id < TypeId::Count; ++id) {
            const int parent = kTypeIdTable[id].parent;
            // The parent's address is valid even before its record is filled, so a parent may have
            // a higher id than its child.
            records[id] = XRuntimeType{parent >= 0 ? &records[parent] : nullptr, nullptr, nullptr, 0, 0};
        }
        return records;
    }();
    return table;
}

// The records, numbered on first use.
XRuntimeType* Table()
{
    static const bool numbered = (XRuntimeType::NumberAll(), true);
    (void)numbered;
    return RawTable();
}

}  // namespace

const XRuntimeType& XRuntimeType::Get(int typeId)
{
    assert(IsValidId(typeId));
    // Every kind test comes here: one guarded load instead of Table's two.
    static XRuntimeType* const table = Table();
    // Without assertions, an invalid id gets record 0.
    return table[IsValidId(typeId) ? typeId : 0];
}

int XRuntimeType::GetTypeId(const XRuntimeType& record)
{
    // The record must be an element of the table itself; a copy would give a meaningless
    // difference.
    return static_cast<int>(&record - RawTable());
}

void XRuntimeType::NumberAll()
{
    // Must be RawTable: Table calls this while initializing its static, and calling it from here
    // would re-enter that initialization.
    XRuntimeType* table = RawTable();
    for (int id = 0; id < TypeId::Count; ++id)
        table[id].first = table[id].last = 0;
    AssignIntervals(table[0], 0);
}

// Numbers depth first; the parent links must form no cycle. If record 0 has children A and C, and
// A has child B, with A's id below C's, then A gets [1, 3), B [2, 3), C [3, 4) and record 0 [0,
// 4).
int32_t XRuntimeType::AssignIntervals(XRuntimeType& record, int32_t n)
{
    record.first = n;
    record.last = n + 1;
    XRuntimeType* table = RawTable();
    for (int id = 0; id < TypeId::Count; ++id) {
        if (table[id].parent == &record)
            record.last = AssignIntervals(table[id], record.last);
    }
    return record.last;
}

// A later call for the same id replaces the earlier function.
bool XRuntimeType::Register(int typeId, CreateFunction create)
{
    if (!IsValidId(typeId) || kTypeIdTable[typeId].isAbstract)
        return false;
    Table()[typeId].create = create;
    return true;
}

bool XRuntimeType::RegisterEmbedded(int typeId, CreateFunction create)
{
    if (!IsValidId(typeId))
        return false;
    Table()[typeId].embeddedCreate = create;
    return true;
}

void XRuntimeType::UnregisterAll()
{
    XRuntimeType* table = Table();
    for (int id = 0; id < TypeId::Count; ++id)
        table[id].create = table[id].embeddedCreate = nullptr;
}

XFileObjectTyped* CreateObjectByTypeId(int typeId)
{
    const XRuntimeType::CreateFunction create =
        XRuntimeType::IsValidId(typeId) ? XRuntimeType::Get(typeId).create : nullptr;
    assert(create && "CreateObjectByTypeId needs a concrete, registered id");
    return create ? create() : nullptr;
}

XFileObjectTyped* CreateEmbeddedObjectByTypeId(int typeId)
{
    const XRuntimeType::CreateFunction create =
        XRuntimeType::IsValidId(typeId) ? XRuntimeType::Get(typeId).embeddedCreate : nullptr;
    return create ? create() : nullptr;
}

XFileObjectTyped* CreateObjectByTypeIdChecked(int typeId, const char* fileName)
{
    // The report throws and never returns, so the call below always has a create function.
    if (!XRuntimeType::IsValidId(typeId) || !XRuntimeType::Get(typeId).create)
        ReportInvalidObjectType(typeId, fileName);
    return XRuntimeType::Get(typeId).create();
}

void ReportInvalidObjectType(int typeId, const char* fileName)
{
    // A null file name is shown as empty, since %s needs a valid string.
    ErrorMessageBox("Invalid object type (%d) in file \"%s\"!\nUpgrade to new engine.", typeId,
                    fileName ? fileName : "");
    ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
}
