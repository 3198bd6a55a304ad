#pragma once
// The error tone, on the desktop's sound output through ALSA's "default" PCM.

// Plays a sine of `frequency` Hz for `duration` ms and returns when it has
// been played, or 20 ms after it should have been, whichever comes first: a
// device that stalls holds the caller no longer. Without a usable device it
// returns at once. Never prints, never throws. A frequency of 0 or of 24 kHz
// and above, or a duration of 0, plays nothing. While the device is still
// busy with an earlier tone (playing out late, stalled, or another thread's)
// the call plays nothing and returns at once.
//
// The device is opened on the first call and kept open. ALSA's error messages
// are silenced for the whole process (snd_lib_error_set_handler).
void Beep(unsigned frequency, unsigned duration);
