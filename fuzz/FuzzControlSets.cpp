// libFuzzer target: a list of control sets as the scene stores its "Control Sets", then each
// set handed to a controller state and to the prompts. Damaged lists must fail with the
// engine's file error and leave nothing allocated; any control that is read must be usable.

#include "core/XFileBuffer.h"
#include "core/XMessageBox.h"
#include "input/XControlSet.h"
#include "input/XControllerState.h"
#include "objects/XObjectModelTypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        RegisterObjectModelTypes();
        RegisterInputTypes();
        EnableMessageBoxes(false);
        return true;
    }();
    (void)ready;

    XFileBuffer stream;
    stream.OpenMemory(const_cast<uint8_t*>(data), size);
    XControlSetList list;
    try {
        list.Read(stream);
    } catch (QDV_EXCEPTION_TYPE) {
        // A damaged list fails its load; the sets read before the damage stay and are used.
    }
    for (auto* node = list.Get().GetHead(); node; node = node->next) {
        XControllerState state;
        state.LoadControlSet(*node->value);
        for (int action = 0; action < kActionCount; ++action) {
            state.SetControl(state.actions[action], true);
            (void)state.GetActionValue(action);
            (void)GetGamepadPromptName(state.actions[action]);
        }
        state.Update();
    }
    return 0;
}
