// The system's events as they arrive, for the platform's own sources only.
#pragma once

union SDL_Event;

namespace platform
{
// Sees every event before it becomes a message; none removes the hook.
typedef void (*EventHook)(const SDL_Event& event, void* data);
void SetEventHook(EventHook hook, void* data);
} // namespace platform
