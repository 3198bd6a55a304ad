// The start-up benchmark's reference: the bare window, and nothing else.
#include <QApplication>

#include "BareWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow bare;
  return QApplication::exec();
}
