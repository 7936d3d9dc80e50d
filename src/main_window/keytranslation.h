#pragma once

#include <Qt>

#include <cstdint>

class QKeyEvent;

// The virtual-key code of a key, as the handlers expect it: the host's own
// where its events carry one (Windows), else from Qt's key. Shifted symbols
// give the code of their key on a US layout ("!" is the key "1"); a key
// without a code of its own gives 0.
int16_t virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int16_t virtualKeyCode(const QKeyEvent& event);

// The modifier mask: Shift 1, Ctrl 2, Alt 4.
int16_t shiftMask(Qt::KeyboardModifiers modifiers);

// Whether a key event is half of an auto-repeat. Where the X server sends a
// held key's repeats as presses alone (detectable auto-repeat), no release is
// one: the toolkit's guess, a release followed by a press of the same time
// stamp, would take a key that bounced within one millisecond for a repeat.
// The press of a key already down is the repeat there (see the key log).
bool isAutoRepeat(const QKeyEvent& event);
