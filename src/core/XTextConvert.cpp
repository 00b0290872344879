/*
 * Converts text between 8-bit code pages and wide characters through the os conversion calls. The
 * two buffer forms check their pointers and room first; the string form allocates a temporary
 * buffer of its own and copies the result into an engine string.
 */
#include "core/XTextConvert.h"

#include "platform/os/CodePage.h"

#include <cstring>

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

XWString MultiByteToWideString(const char* src, unsigned codePage)
{
    XWString wide;
    if (!src || !*src)
        return wide;
    // Neither code page gives more wide characters than it had bytes.
    const size_t bytes = std::strlen(src);
    if (bytes >= static_cast<size_t>(XWString::kMaxLength))
        ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
    // The destructor frees the buffer on every way out of the function, an exception included.
    struct Buffer {
        char16_t* text;
        ~Buffer() { EngineFree(text); }
    } buffer{static_cast<char16_t*>(EngineAlloc((bytes + 1) * sizeof(char16_t)))};
    const size_t written = os::ConvertCodePageToWide(codePage, src, buffer.text, bytes + 1);
    // The count includes the terminator, so 4 means three characters of text; 0 or 1 leaves the
    // string empty.
    if (written > 1)
        wide.AssignBuffer(buffer.text, static_cast<int>(written - 1));
    return wide;
}
