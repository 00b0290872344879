#pragma once
// The private heap that holds the text of every engine string. Created on first use, from any
// thread, and never destroyed. A failed allocation throws QDV_EXCEPTION_TYPE 0.

#include <cstddef>

void EnsureStringHeap();
void* StringHeapAlloc(size_t bytes);
void StringHeapFree(void* block);
// Text buffers currently allocated; lets tests see that emptied strings give theirs back.
long StringHeapLiveBlocks();
