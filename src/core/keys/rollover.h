#pragma once

// How many keys are held now and the most held at once (the keyboard's rollover
// as far as it was tried). A key counts from its press to its release; its
// auto-repeats are no new key.
class Rollover
{
public:
    // A key went down, or up.
    void down()
    {
        ++held_;
        most_ = held_ > most_ ? held_ : most_;
    }
    void up() { held_ -= held_ > 0 ? 1 : 0; }
    // The window lost the keyboard: every key held then is up for it.
    void lost() { held_ = 0; }
    void reset() { held_ = most_ = 0; }

    int held() const { return held_; }
    int most() const { return most_; }

private:
    int held_ = 0;
    int most_ = 0;
};
