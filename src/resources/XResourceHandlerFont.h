#pragma once
// The handler of font resources. Fonts are loaded by the text batch, not through the resource
// manager: this handler never makes a resource, so a font entry of an archive group arrives
// and leaves no record.

#include "resources/XResourceHandlerBase.h"

class XResourceHandlerFont : public XResourceHandlerBase {
public:
    void* CreateFromMemory(XFileBuffer&) override { return nullptr; }
    void* LoadFromFile(const char*, int, const char*, uint32_t*) override { return nullptr; }
    bool Unload(void*) override { return true; }
};
