#pragma once
// The trainer as start-up leaves it: the four windows created, none shown yet.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "Project1.h"
#include "Unit1.h"

class TrainerTest : public ::testing::Test {
 protected:
  void SetUp() override { StartProject(); }
  void TearDown() override { Application->DestroyForms(); }

  static void ShowMainWindow() {
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
  }

  static TButton& Key(int number) {
    auto* key = dynamic_cast<TButton*>(Form1->FindComponent("Button" + IntToStr(number)));
    if (key == nullptr) throw std::runtime_error("no key " + std::to_string(number));
    return *key;
  }
};
