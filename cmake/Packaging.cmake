# Packages with CPack, from what the build installs: on Linux a .deb of the window and the command
# line, its dependencies found by dpkg-shlibdeps; for Windows a .zip of zedrin.exe and the README.
set(CPACK_PACKAGE_NAME zedrin-codec)
set(CPACK_PACKAGE_VENDOR "ZEDRIN RLE CODEC")
set(CPACK_PACKAGE_CONTACT "ZEDRIN RLE CODEC maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Codec for the packed tile streams of cartridge-era game images")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
# A package takes the programs as the build has made them, without building the tests and the
# benchmarks first: the Windows stage packs the release build once its programs are up to date.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zedrin-${PROJECT_VERSION}-win64)
  install(FILES README.md DESTINATION .)
  # libspng is linked into zedrin.exe, and its licence asks for its notice to go with it.
  if(EXISTS ${ZEDRIN_MINGW_DEPS}/libspng-LICENSE)
    install(FILES ${ZEDRIN_MINGW_DEPS}/libspng-LICENSE DESTINATION . RENAME LICENSE-libspng.txt)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_PACKAGE_DESCRIPTION "A window (zedrin-codec) and a command line (zedrin) that turn the packed \
tile streams of cartridge-era game images into plain 2-bit planar tiles and back.")
endif()
include(CPack)
