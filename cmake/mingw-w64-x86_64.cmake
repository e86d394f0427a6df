# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which std::thread
# and std::mutex need), linked statically so that each program runs alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEDRIN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEDRIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEDRIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEDRIN_MINGW_TRIPLET}-windres)

# Libraries built here for the cross build (libspng, by tools/build-libspng-mingw) and the header-only
# ones, each by its own folder: /usr/include holds the build machine's C library headers.
set(ZEDRIN_MINGW_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/mingw-deps" CACHE PATH
    "Prefix of the libraries built for the Windows cross build")
get_filename_component(ZEDRIN_MINGW_DEPS "${ZEDRIN_MINGW_DEPS}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEDRIN_MINGW_TRIPLET} ${ZEDRIN_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_LIBDIR} "${ZEDRIN_MINGW_DEPS}/lib/pkgconfig:/usr/${ZEDRIN_MINGW_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
