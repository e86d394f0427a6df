# The web page's build: Debian's emscripten, with zlib and libspng built by tools/build-web-deps from
# Debian's sources (emscripten's own ports would download them).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

get_filename_component(ZEDRIN_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(ZEDRIN_WEB_DEPS "${ZEDRIN_SOURCE_DIR}/build/web-deps")

# emcc is a Python program that Debian's wrapper starts by the name python3, which a shim first on
# PATH makes seconds slower a call; every compile and link goes through the system's Python. Its
# JavaScript optimiser needs Debian's acorn, which a Node from elsewhere does not look for.
set(ZEDRIN_EMCC_ENV env EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs)
set(ENV{EMSDK_PYTHON} /usr/bin/python3)
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${ZEDRIN_EMCC_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${ZEDRIN_EMCC_ENV})
set(CMAKE_C_LINKER_LAUNCHER ${ZEDRIN_EMCC_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${ZEDRIN_EMCC_ENV})

# Compress works its lanes in WebAssembly's vector instructions (several times slower without), and
# the libraries' refusals are exceptions that the binding catches, which emcc leaves out by default.
set(CMAKE_C_FLAGS_INIT "-msimd128")
set(CMAKE_CXX_FLAGS_INIT "-msimd128 -fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# The toolchain file is read again for each check CMake compiles; the libraries are built once.
if(NOT EXISTS "${ZEDRIN_WEB_DEPS}/lib/pkgconfig/spng.pc")
  execute_process(COMMAND "${ZEDRIN_SOURCE_DIR}/tools/build-web-deps" "${ZEDRIN_WEB_DEPS}"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${ZEDRIN_WEB_DEPS}/lib/pkgconfig")
list(APPEND CMAKE_FIND_ROOT_PATH "${ZEDRIN_WEB_DEPS}")
