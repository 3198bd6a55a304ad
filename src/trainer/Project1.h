#pragma once
// The start-up of the trainer: the application, its four windows, the message loop.

// Runs the program; returns its exit code, 0 on every way out.
int RunProject();
