/*
 * Stops a corrupt element count before its array is read.
 */
#include "objects/TBinaryForm.h"

void CheckStreamCount(XFile& stream, uint64_t count, uint64_t minimumBytes)
{
    if (count == 0)
        return;
    const uint64_t left = static_cast<uint64_t>(stream.Remaining());
    // Dividing cannot overflow as count * minimumBytes could; 10 bytes left at 4 each allow 2.
    if (minimumBytes > 0 && count > left / minimumBytes)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
}
