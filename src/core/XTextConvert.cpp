#include "core/XTextConvert.h"

#include "platform/os/CodePage.h"

char* WideToMultiByte(char* dest, const char16_t* src, int destBytes, unsigned codePage)
{
    if (!dest || !src)
        return nullptr;
    if (destBytes <= 0)
        return nullptr;
    dest[0] = 0;
    return os::ConvertWideToCodePage(codePage, src, dest, static_cast<size_t>(destBytes)) ? dest : nullptr;
}

char16_t* MultiByteToWide(char16_t* dest, const char* src, int destChars, unsigned codePage)
{
    if (!dest || !src)
        return nullptr;
    if (destChars <= 0)
        return nullptr;
    dest[0] = 0;
    return os::ConvertCodePageToWide(codePage, src, dest, static_cast<size_t>(destChars)) ? dest : nullptr;
}
