// The program's own application object and title, so that the default error report reads as it
// does in the program; the tests run inside it.
#include <gtest/gtest.h>

#include "Program.h"
#include "StartUp.h"

int main(int argc, char** argv) {
    TProgram program(argc, argv);
    program.Title = ProgramTitle;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
