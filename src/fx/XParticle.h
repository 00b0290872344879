#pragma once
// XParticle, a particle definition: the shared description of one particle system, loaded
// once by name through the resource manager and named by every emitter that runs it.
// Game thread only.

#include "core/XString.h"
#include "objects/XFileObjectTyped.h"

class XParticle : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XParticle, TypeId::XParticle)

public:
    const char* GetName() const override { return m_name.GetText(); }
    void SetName(const char* name) override { m_name.Assign(name); }

    // The definition of that name, loaded when needed; null when it cannot be loaded. The
    // manager's name goes to the resource handler along with it.
    static XParticle* LoadByName(const char* name, const char* managerName = nullptr);

private:
    XString m_name;
};
