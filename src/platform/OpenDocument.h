#pragma once
// Opening a document with the desktop's document opener.
#include <string>

// `name` as an absolute path: a relative name is taken from the process's
// current directory, nothing is resolved or normalised; "" when `name` is
// empty or the current directory is gone.
std::string AbsolutePath(const std::string& name);

// Starts `xdg-open`, found on PATH, with the absolute path of `name` as its
// one argument. No shell is involved, so the path may hold any characters.
// The opener runs detached, in its own session, with its standard streams on
// /dev/null; the caller waits only for the fork. Returns whether the opener
// was started: false, having started nothing, when `name` is not an existing
// regular file or no executable xdg-open is on PATH. Never prints, never throws.
//
// Only absolute PATH entries are searched: an empty or relative entry would
// name a directory relative to wherever the process happens to be.
bool OpenDocument(const std::string& name);
