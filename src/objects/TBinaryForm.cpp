#include "objects/TBinaryForm.h"

void CheckStreamCount(XFile& stream, uint64_t count, uint64_t minimumBytes)
{
    if (count == 0)
        return;
    const int64_t position = stream.Seek(0, os::FILE_CURRENT);
    const int64_t size = stream.GetSize();
    const uint64_t left = size > position ? static_cast<uint64_t>(size - position) : 0;
    if (minimumBytes > 0 && count > left / minimumBytes)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
}
