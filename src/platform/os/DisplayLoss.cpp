/*
 * Holds one process-wide atomic flag; nothing here clears it once set.
 */
#include "platform/os/DisplayLoss.h"

#include <atomic>

namespace os {
namespace {

std::atomic<bool> g_displayLost{false};

} // namespace

void MarkDisplayLost() { g_displayLost.store(true); }

bool IsDisplayLost() { return g_displayLost.load(); }

} // namespace os
