#pragma once
// XResourceHandlerParticle, the resource handler of particle definitions: an archive entry's
// bytes or a loose particle file (the name is its path) read with
// XParticle::ReadBinary. A file it refuses (wrong magic, older version) or a loose file that
// cannot be opened gives null; read errors and a newer version are the reader's exceptions,
// thrown on to the resource manager after the half-read definition is destroyed.
// Game thread only.

#include "resources/XResourceHandlerBase.h"

class XFile;
class XResourceMgr;

class XResourceHandlerParticle : public XResourceHandlerBase {
public:
    void* CreateFromMemory(XFileBuffer& stream) override;
    void* LoadFromFile(const char* name, int pathKind, const char* extra, uint32_t* outHash) override;
    bool Unload(void* resource) override;

    // One definition from the stream, or null when the reader refuses it.
    static void* Read(XFile& stream);
};

void InstallParticleHandler(XResourceMgr& manager);
