# What the Windows build needs beyond the common settings: the resource compiler, and the
# build machine's header-only libraries for a cross build.
enable_language(RC)

# libspng is linked into the programs, not loaded from a DLL.
add_compile_definitions(SPNG_STATIC)

if(CMAKE_CROSSCOMPILING)
  # The cross compiler must never see /usr/include (the build machine's C library), so each
  # header-only library is given by a folder that holds it alone, its CMake package beside it.
  set(ZEDRIN_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only)
  file(MAKE_DIRECTORY ${ZEDRIN_HEADER_ONLY_DIR}/include ${ZEDRIN_HEADER_ONLY_DIR}/share/cmake)
  foreach(folder IN ITEMS include/CLI include/nlohmann share/cmake/CLI11 share/cmake/nlohmann_json)
    if(EXISTS /usr/${folder} AND NOT EXISTS ${ZEDRIN_HEADER_ONLY_DIR}/${folder})
      file(CREATE_LINK /usr/${folder} ${ZEDRIN_HEADER_ONLY_DIR}/${folder} SYMBOLIC)
    endif()
  endforeach()
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZEDRIN_HEADER_ONLY_DIR})
  # Static archives only: an import library (libz.dll.a) would make the programs need a DLL.
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  set(CMAKE_FIND_LIBRARY_PREFIXES lib)
endif()
