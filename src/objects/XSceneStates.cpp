/*
 * Resolves state and message names through one shared template, where a failed lookup and the
 * zero-valued name both give 0.
 */
#include "objects/XSceneStates.h"

namespace {

template <class E>
int IdFromName(const char* name)
{
    int value = 0;
    return EnumNameTable<E>().FindValue(name, value) ? value : 0;
}

}  // namespace

int StateIdFromName(const char* name)
{
    return IdFromName<STATE_ENUM>(name);
}

int MessageIdFromName(const char* name)
{
    return IdFromName<MESSAGE_ENUM>(name);
}
