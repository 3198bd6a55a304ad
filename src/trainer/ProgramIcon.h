#pragma once
// The program icon as XPM rows.
extern const char* const kProgramIcon[];
