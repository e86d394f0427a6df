# What the Windows build needs beyond the common settings: the resource compiler, and the
# build machine's header-only libraries for a cross build.
enable_language(RC)

# libspng is linked into the programs, not loaded from a DLL.
add_compile_definitions(SPNG_STATIC)

if(CMAKE_CROSSCOMPILING)
  # A fresh clone has none of what the cross build takes from this machine: say what makes each,
  # rather than fail later on a missing package or file.
  set(ZEDRIN_CROSS_BUILD_LACKS "")
  if(NOT EXISTS ${ZEDRIN_MINGW_DEPS}/lib/pkgconfig/spng.pc)
    string(APPEND ZEDRIN_CROSS_BUILD_LACKS "\n  libspng built for mingw-w64, in ${ZEDRIN_MINGW_DEPS}: "
                                           "run tools/bootstrap (or tools/build-libspng-mingw alone)")
  endif()
  if((ZEDRIN_WINDOW OR ZEDRIN_WINE_TESTS) AND NOT EXISTS ${ZEDRIN_LINUX_BUILD_DIR}/window/zedrin-codec.ico
     OR ZEDRIN_WINE_TESTS AND NOT EXISTS ${ZEDRIN_LINUX_BUILD_DIR}/cli/zedrin)
    string(APPEND ZEDRIN_CROSS_BUILD_LACKS
           "\n  the Linux release build in ZEDRIN_LINUX_BUILD_DIR (${ZEDRIN_LINUX_BUILD_DIR}), whose drawn "
           "icon goes into zedrin-codec.exe and whose zedrin the tests hold zedrin.exe to: run "
           "cmake --preset release && cmake --build --preset release --target zedrin zedrin-codec "
           "zedrin_icon_files zedrin_package_docs window_grab")
  endif()
  if(ZEDRIN_CROSS_BUILD_LACKS)
    message(FATAL_ERROR "The Windows build lacks:${ZEDRIN_CROSS_BUILD_LACKS}\n"
                        "tools/check-windows runs all of it in order.")
  endif()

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
