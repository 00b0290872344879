#include "app/CCommandLineInfoEx.h"

#include "core/XString.h"

void CCommandLineInfoEx::Parse(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!argument || (argument[0] != '-' && argument[0] != '/'))
            continue;  // a file name: the preset command opens nothing
        if (XString(argument + 1).CompareNoCase("xpr") == 0)
            m_bXpr = true;
    }
}
