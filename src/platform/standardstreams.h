#pragma once

namespace platform {

// Opens the null device on any of the three standard streams that is closed,
// so that the next file or connection the program opens cannot take its
// number: a message or a log line written there would go into it. Called
// first thing in main(), before anything opens a file.
void openClosedStandardStreams();

// Lets a program started from a console write to it: on Windows, a window
// program gets no console of its own, so the standard output and error that
// go nowhere are joined to the console of the program that started it (the
// command prompt), if it has one. Streams that already go to a file, a pipe
// or a console stay as they are. Only for a run that writes (help, version,
// a refused command line, the key log): a program joined to a console is also
// ended with it, and by Ctrl+C typed there. Nothing elsewhere.
void showOnParentConsole();

} // namespace platform
