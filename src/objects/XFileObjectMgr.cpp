/*
 * Ends a manager's record with one string, discarded on load and written empty on save.
 */
#include "objects/XFileObjectMgr.h"

#include "core/XFileBuffer.h"

void XObjectMgrTextFileSupport::SkipTextFileSupport(XFile& stream)
{
    XString ignored;
    stream.ReadString(ignored);
}

void XObjectMgrTextFileSupport::WriteTextFileSupport(XFileBuffer& buffer)
{
    buffer.WriteString(XString());
}

void XFileObjectMgr::Load(XFile& stream)
{
    XObjectMgr::Load(stream);
    // Consumed although unused, or whatever follows would be read from the wrong position.
    SkipTextFileSupport(stream);
}

void XFileObjectMgr::Save(XFileBuffer& buffer) const
{
    XObjectMgr::Save(buffer);
    WriteTextFileSupport(buffer);
}
