#pragma once
// The engine exception kind that a call throws, or -1 when it throws none.

#include "core/XMemory.h"

template <class F>
int ExceptionKindOf(F&& call)
{
    try {
        call();
    } catch (QDV_EXCEPTION_TYPE kind) {
        return kind;
    }
    return -1;
}
