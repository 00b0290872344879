#include "render/XFileBlock.h"

#include "core/XFile.h"
#include "core/XFileSystem.h"
#include "core/XMemory.h"

XFileBlock::~XFileBlock() { Free(); }

void XFileBlock::Free()
{
    EngineFree(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
}

bool XFileBlock::Read(const char* path)
{
    Free();
    XFile file;
    if (!path || !FileExists(path) || !file.Open(path, true, false))
        return false;
    try {
        const int64_t size = file.GetSize();
        if (size <= 0)
            return false;
        m_pData = EngineAlloc(static_cast<size_t>(size));
        m_nSize = static_cast<size_t>(size);
        file.Read(m_pData, m_nSize);
    } catch (QDV_EXCEPTION_TYPE) {
        // A file that shrinks while it is read is an unreadable image, not a crash.
        Free();
        return false;
    }
    return true;
}
