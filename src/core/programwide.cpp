/*
 * Routes notes by Platform: 1 uses PlaySpk, any other value NtSpk.
 */
#include "core/programwide.h"

void playNote(TonePlayer& player, int16_t note)
{
    if (Platform == 1)
        player.PlaySpk(note);
    else
        player.NtSpk(note);
}
