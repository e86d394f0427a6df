# The sources of the commands' tests that run over every backend of platform/, for the Linux build
# and the Windows one alike.
set(ZEDRIN_WINDOW_COMMAND_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/CommandTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowFixtures.h
  ${CMAKE_CURRENT_LIST_DIR}/DecompressCommandTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompressCommandTest.cpp)
