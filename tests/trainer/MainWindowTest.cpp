#include <gtest/gtest.h>

#include "Unit1.h"

TEST(MainWindow, Placeholder) { SUCCEED(); }
