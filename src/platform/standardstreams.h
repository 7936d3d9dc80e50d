#pragma once

namespace platform {

// Opens the null device on any of the three standard streams that is closed,
// so that the next file or connection the program opens cannot take its
// number: a message or a log line written there would go into it. Called
// first thing in main(), before anything opens a file.
void openClosedStandardStreams();

} // namespace platform
