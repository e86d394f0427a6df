# The sources of the window's tests that run over every backend of platform/, for the Linux build
# and the Windows one alike.
set(ZEDRIN_WINDOW_BACKEND_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/BackendTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackendTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowFixtures.h
  ${CMAKE_CURRENT_LIST_DIR}/FormLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecompressCommandTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompressCommandTest.cpp)
