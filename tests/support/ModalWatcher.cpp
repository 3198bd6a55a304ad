#include "ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>

ModalWatcher::ModalWatcher() {
  poll_.setInterval(0);
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    boxes_.push_back({box->windowTitle(), box->text(), box->icon()});
    if (onShown) onShown(boxes_.back());
    box->button(QMessageBox::Ok)->click();
  });
  poll_.start();
}

ModalWatcher::~ModalWatcher() { poll_.stop(); }
