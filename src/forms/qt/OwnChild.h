#pragma once
// The form library hangs its helpers on the widgets they serve, as children.
#include <QObject>

namespace forms {

// The first child of `parent` that is a `T`, or null. Looked for by hand:
// findChild needs a class with a meta-object of its own (Qt 6.8 checks), and
// these helpers declare none.
template <class T>
T* OwnChild(const QObject* parent) {
  if (parent == nullptr) return nullptr;
  for (QObject* child : parent->children())
    if (auto* found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

}  // namespace forms
