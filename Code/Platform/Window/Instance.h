// Named system-wide mutexes, used for the single-instance check.
#pragma once

// Claims the mutex of that name for this process. Returns 1 when claimed; 0
// when another process holds it. The claim lasts until the process ends.
// The lock file lies in $XDG_RUNTIME_DIR, else the temporary folder;
// KILN_INSTANCE_LOCK=PATH names another one.
int Instance_ClaimMutex(const char* name);
