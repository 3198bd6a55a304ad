#pragma once
// The program icon as SVG text.
extern const char kProgramIcon[];
