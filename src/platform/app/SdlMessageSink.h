#pragma once
// The message sink of a player's machine: the engine's boxes as SDL message boxes, with the
// buttons and answers of their style. Modal on the calling thread.

#include "platform/os/MessageSink.h"

namespace app {

class SdlMessageSink final : public os::IMessageSink {
public:
    int Show(const char* text, unsigned style) override;
};

} // namespace app
