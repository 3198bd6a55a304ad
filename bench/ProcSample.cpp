// What /proc tells of a measured program: CPU time, context switches and
// on-CPU time of its threads, and its memory.
#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "XProbe.h"

namespace probe {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long long StatusField(const std::string& status, const char* name) {
  const std::string key = std::string(name) + ":";
  const std::size_t at = status.find(key);
  if (at == std::string::npos) return -1;
  return std::atoll(status.c_str() + at + key.size());
}

Sample TakeSample(pid_t pid) {
  Sample s;
  s.when = Clock::now();
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close != std::string::npos) {
    // Fields after the command: 3 state ... 14 utime, 15 stime.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int n = 3; n <= 15 && fields >> field; ++n)
      if (n == 14 || n == 15) s.ticks += std::atoll(field.c_str());
  }
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const long tid = std::atol(entry->d_name);
      const std::string status = ReadFile(tasks + entry->d_name + "/status");
      const long long v = StatusField(status, "voluntary_ctxt_switches");
      const long long nv = StatusField(status, "nonvoluntary_ctxt_switches");
      if (v >= 0 && nv >= 0) s.switches[tid] = v + nv;
      const std::string sched = ReadFile(tasks + entry->d_name + "/schedstat");
      if (!sched.empty()) s.onCpuNs[tid] = std::atoll(sched.c_str());
    }
    closedir(dir);
  }
  return s;
}

// Growth of per-thread counters; a thread born in between counts from zero.
long long Growth(const std::map<long, long long>& before, const std::map<long, long long>& after) {
  long long sum = 0;
  for (const auto& [tid, value] : after) {
    const auto found = before.find(tid);
    sum += value - (found == before.end() ? 0 : found->second);
  }
  return sum;
}

}  // namespace probe
