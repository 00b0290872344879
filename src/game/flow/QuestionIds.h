#pragma once
// Question IDs and the IDs derived from them: a clip's family shares the ID stem, and the
// clips of a "FCA" question are stored under "MCB".

#include "core/XString.h"

// 'id' less its last 'count' characters; empty when it is not longer than that.
XString WithoutLastCharacters(const XString& id, int count);
// 'text' with every occurrence of 'from' (not empty) replaced by 'to', left to right.
XString ReplaceAll(const XString& text, const char* from, const char* to);
