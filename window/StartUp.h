// The program's start-up, shared by main.cpp and the tests.
#pragma once

inline constexpr const char* ProgramTitle = "ZEDRIN RLE CODEC ";

int RunProgram(int argc, char** argv);
