#include "objects/XFileObjectTyped.h"

#include "core/TAutoPtr.h"
#include "core/XFileBuffer.h"
#include "core/XMemory.h"

namespace {

// Records being read on this thread, one inside the other.
thread_local int t_recordNesting = 0;

class XRecordNestingScope {
public:
    XRecordNestingScope()
    {
        // Each level costs stack: a file that nests without end must fail, not overflow it.
        if (t_recordNesting >= XFileObjectTyped::kMaxRecordNesting)
            ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
        ++t_recordNesting;
    }
    ~XRecordNestingScope() { --t_recordNesting; }
    XRecordNestingScope(const XRecordNestingScope&) = delete;
    XRecordNestingScope& operator=(const XRecordNestingScope&) = delete;
};

}  // namespace

void XFileObjectTyped::Save(XFileBuffer& buffer) const
{
    buffer.Write32(static_cast<uint32_t>(GetTypeId()));
}

void XFileObjectTyped::CopyAndNotify(const XFileObject& source)
{
    CopyTraitsFrom(source);
    OnAllTraitsChanged();
}

XFileObjectTyped* XFileObjectTyped::CreateFromStream(XFile& stream, int kindId)
{
    XRecordNestingScope nesting;
    int32_t typeId = 0;
    stream.ReadPod(typeId);
    TAutoPtr<XFileObjectTyped> object(CreateObjectByTypeIdChecked(typeId, stream.GetFileName()));
    // A list of one kind must not take an object of another: its owner would treat it as one.
    if (!DynamicCast(object.Get(), kindId))
        ReportInvalidObjectType(typeId, stream.GetFileName());
    object->Load(stream);
    object->PostLoad();
    return object.Detach();
}

namespace {

void LoadRecordInPlace(XFileObjectTyped& object, XFile& stream, bool ownIdOnly)
{
    XRecordNestingScope nesting;
    int32_t typeId = 0;
    stream.ReadPod(typeId);
    // The body would be read with another class's reader.
    if (ownIdOnly && typeId != object.GetTypeId())
        ReportInvalidObjectType(typeId, stream.GetFileName());
    object.Load(stream);
    object.PostLoad();
}

}  // namespace

void XFileObjectTyped::LoadFromStream(XFileObjectTyped& object, XFile& stream)
{
    LoadRecordInPlace(object, stream, false);
}

void XFileObjectTyped::LoadOwnFromStream(XFileObjectTyped& object, XFile& stream)
{
    LoadRecordInPlace(object, stream, true);
}

void XFileObjectTyped::CreateArrayFromStream(XFile& stream, XFileObjectTyped** objects, int count)
{
    for (int i = 0; i < count; ++i)
        objects[i] = nullptr;
    for (int i = 0; i < count; ++i)
        objects[i] = CreateFromStream(stream);
}

void XFileObjectTyped::SaveArray(XFileBuffer& buffer, const XFileObjectTyped* const* objects, int count)
{
    for (int i = 0; i < count; ++i)
        objects[i]->Save(buffer);
}
