#pragma once
// XNamedFileObject, the part that the destructibles' rule objects (modifiers and actions)
// share: a typed file object named by its object name, which is the empty text, never null,
// until set. SetObjectName and GetObjectName are second entry points of SetName and GetName.

#include "core/XString.h"
#include "objects/XFileObjectTyped.h"

class XNamedFileObject : public XFileObjectTyped {
public:
    const char* GetName() const override { return m_objectName.GetText(); }
    // A null name counts as empty.
    void SetName(const char* name) override { m_objectName.Assign(name); }
    virtual void SetObjectName(const char* name) { SetName(name); }
    virtual const char* GetObjectName() const { return GetName(); }

protected:
    XString m_objectName;
};
