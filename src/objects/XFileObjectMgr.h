#pragma once
// XFileObjectMgr, a manager stored as a file of its own (menu screens, HUD managers, regions,
// containers). Its record is the manager's, followed by the one string of its text-file-support
// part: read and discarded, written empty. It answers XObjectMgr's type id, so it is read back
// as a plain manager where a file names that id.

#include "objects/XObjectMgr.h"

// The part of file-backed managers that once tied them to their text sources; only its place
// in the record remains.
class XObjectMgrTextFileSupport {
protected:
    static void SkipTextFileSupport(XFile& stream);
    static void WriteTextFileSupport(XFileBuffer& buffer);
};

class XFileObjectMgr : public XObjectMgr, public XObjectMgrTextFileSupport {
public:
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
};
