#pragma once
// The error tone, on the desktop's sound output through ALSA's "default" PCM.

// Hands a sine of `frequency` Hz for `duration` ms to the player and returns
// at once: the caller never waits for the tone nor for the device. A worker
// thread plays it. A tone still waiting for the worker is replaced by a newer
// one; a tone that cannot start within its own duration plus 20 ms is dropped,
// since a late tone is worse than none. A device that fails is closed and the
// next tone opens it afresh (a restarted sound server brings the tone back); a
// worker stuck inside ALSA is left behind with its device and a fresh worker
// takes over, at most a few left behind; beyond those, tones are dropped.
// Without a usable device nothing sounds. Never prints, never throws. A
// frequency of 0 or of 24 kHz and above, or a duration of 0, plays nothing.
//
// ALSA's error messages are silenced for the whole process
// (snd_lib_error_set_handler) once the player starts.
void Beep(unsigned frequency, unsigned duration);

// Opens the device in the background, so that the first tone after it is as
// prompt as the others; the caller does not wait. Until ReleaseBeep the device
// stays open between tones.
void PrepareBeep();

// Closes the device in the background once the tone in hand has played: an
// idle program holds no stream open. Outside PrepareBeep and ReleaseBeep each
// tone opens the device and closes it after playing.
void ReleaseBeep();
