#pragma once
// The face colour of the trainer's lit key, the next one to press (its form
// library paints it): what the latency benchmark looks for on the screen, and
// what the bare reference paints to be read the same way.
constexpr unsigned kLitFaceRgb = 0x0B3D91;
