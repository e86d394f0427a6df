#include "CodecTestSupport.h"

#include <gtest/gtest.h>

TRowState TestRows = TRowState::NoColorRow();

namespace {

// Every test starts where a fresh run of the program starts, whichever tests ran before it in the
// same process.
class TFreshRowsForEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { ResetPrevRow(); }
};

// This file is linked in by whatever test uses TestRows, and so is the listener with it.
const bool FreshRowsListened = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TFreshRowsForEachTest);
    return true;
}();

}  // namespace
