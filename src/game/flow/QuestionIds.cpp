/*
 * Cuts and rewrites question ID text, returning a new string and leaving the argument unchanged.
 */
#include "game/flow/QuestionIds.h"

#include <cstring>

XString WithoutLastCharacters(const XString& id, int count)
{
    XString cut(id);
    cut.RemoveFromEnd(count);
    return cut;
}

XString ReplaceAll(const XString& text, const char* from, const char* to)
{
    const size_t fromLength = from ? std::strlen(from) : 0;
    if (fromLength == 0)
        return text;
    XString replaced;
    const char* run = text.GetText();
    for (const char* hit = std::strstr(run, from); hit; hit = std::strstr(run, from)) {
        replaced.AppendBuffer(run, static_cast<int>(hit - run));
        replaced.Append(to);
        // Resumes after the match, so inserted text is not searched again: "aaa" with "aa" to "a"
        // gives "aa".
        run = hit + fromLength;
    }
    replaced.Append(run);
    return replaced;
}
