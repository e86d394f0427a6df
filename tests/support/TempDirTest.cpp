/*
 * Gives each test a fresh folder named "suite-test" and removes it at TearDown.
 */
#include "TempDirTest.h"

#include <string>

TempDirTest::TempDirTest() = default;
TempDirTest::~TempDirTest() = default;

void TempDirTest::SetUp() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    Folder = std::make_unique<TFreshFolder>(std::string(info->test_suite_name()) + "-" + info->name());
    Dir = Folder->Path();
}

// The folder is removed before the next test makes its own.
void TempDirTest::TearDown() { Folder.reset(); }
