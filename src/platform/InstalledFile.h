#pragma once
// The files that an installed program ships beside it, such as its help document.
#include <string>

// The path of `name` among the program's installed data, given the path of
// its executable: `<prefix>/<datadir>/quoravex/<name>`, where the executable
// is `<prefix>/<bindir>/<program>` (bindir and datadir as configured for the
// install, "bin" and "share" by default). An absolute datadir is used as it
// stands. "" when the executable does not sit in such a bindir, as in a build tree.
std::string InstalledDataFile(const std::string& executable, const std::string& name);

// The same for the running program, whose executable /proc/self/exe names
// with every symbolic link resolved; "" when that cannot be read.
std::string InstalledDataFile(const std::string& name);
