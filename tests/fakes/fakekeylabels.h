#pragma once

#include "core/host/keylabels.h"

// Stands in for the desktop's keyboard layout: the test sets the layout and
// says when it changes.
class FakeKeyLabels : public platform::KeyLabels
{
public:
    void switchTo(platform::KeyboardLayout next)
    {
        layout = std::move(next);
        changed = true;
    }

    platform::KeyboardLayout currentLayout() override
    {
        ++reads;
        changed = false;
        return layout;
    }
    bool layoutChanged() override { return changed; }

    platform::KeyboardLayout layout;
    bool changed = false;
    int reads = 0;
};
