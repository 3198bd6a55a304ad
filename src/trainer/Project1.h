#pragma once
// The start-up of the trainer: the application, its four windows, the message loop.

// Initialises the application and creates the four windows, in order, into
// Form1, Form2, Form3 and AboutBox. A failure propagates.
void StartProject();

// Starts the project and runs the message loop; a failure on the way is shown
// by the exception display. Returns the exit code, 0 on every way out.
int RunProject();
