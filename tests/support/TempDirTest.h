// A GoogleTest fixture that gives each test a fresh folder of its own, Dir, named after the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FreshFolder.h"

class TempDirTest : public testing::Test {
protected:
    TempDirTest();
    ~TempDirTest() override;
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Dir;

private:
    std::unique_ptr<TFreshFolder> Folder;
};
