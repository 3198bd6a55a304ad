#include "SharedPalette.h"

#include <unordered_map>
#include <vector>

namespace forms {

QPalette SharedPalette(const QPalette& palette) {
  // A window holds a handful of colour schemes, and a palette's key stands
  // for its colours as long as it lives: a change gives it a new key. Never
  // freed: a palette's brushes may hold pictures, which may not outlive the
  // application.
  static auto* const shared = new std::vector<QPalette>;
  static auto* const byKey = new std::unordered_map<qint64, QPalette>;
  QPalette found;
  if (const auto known = byKey->find(palette.cacheKey()); known != byKey->end()) {
    found = known->second;
  } else {
    bool seen = false;
    for (const QPalette& scheme : *shared)
      if (scheme == palette) {
        found = scheme;
        seen = true;
        break;
      }
    if (!seen) {
      if (shared->size() >= 32) shared->clear();
      shared->push_back(palette);
      found = palette;
    }
    if (byKey->size() >= 1024) byKey->clear();
    byKey->emplace(palette.cacheKey(), found);
  }
  found.setCurrentColorGroup(palette.currentColorGroup());
  return found;
}

}  // namespace forms
