#pragma once

// In a build with AddressSanitizer, reports memory that nothing refers to any
// more, as the sanitizer does at a normal exit (and ends the process with its
// failure status when there is any); elsewhere it does nothing. For ends that
// skip the exit handlers.
void checkLeaksNow();
