# Packages with CPack, from what the build installs: on Linux a .deb of the window and the command
# line, its dependencies found by dpkg-shlibdeps; for Windows a .zip of both programs, a README of
# its own and the licences.
set(CPACK_PACKAGE_NAME zedrin-codec)
set(CPACK_PACKAGE_VENDOR "ZEDRIN RLE CODEC")
set(ZEDRIN_DEB_MAINTAINER_EMAIL "authors@zedrin-codec.invalid" CACHE STRING
    "The address of the .deb's maintainer field and changelog")
set(CPACK_PACKAGE_CONTACT "ZEDRIN RLE CODEC authors <${ZEDRIN_DEB_MAINTAINER_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Codec for the packed tile streams of cartridge-era game images")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
# A package takes the programs as the build has made them, without building the tests and the
# benchmarks first: the Windows stage packs the release build once its programs are up to date.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# zedrin.html, the web page (ZEDRIN_WEB_PAGE), goes into both packages. The page is a build of its
# own (emscripten), so a package made before it stops, saying what makes it.
if(ZEDRIN_WEB_PAGE)
  install(CODE "if(NOT EXISTS \"${ZEDRIN_WEB_PAGE}\")
    message(FATAL_ERROR \"The packages carry the web page, and ${ZEDRIN_WEB_PAGE} is missing: build it first \"
                        \"with cmake --preset web && cmake --build --preset web (tools/check-web), or set \"
                        \"ZEDRIN_WEB_PAGE to another zedrin.html, or to nothing to leave the page out.\")
  endif()")
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zedrin-${PROJECT_VERSION}-win64)
  # Windows users get a short text of their own, with Windows line ends, rather than the README's
  # build instructions.
  configure_file(packaging/README-windows.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  # libspng is linked into zedrin.exe, and its licence asks for its notice to go with it.
  if(EXISTS ${ZEDRIN_MINGW_DEPS}/libspng-LICENSE)
    install(FILES ${ZEDRIN_MINGW_DEPS}/libspng-LICENSE DESTINATION . RENAME LICENSE-libspng.txt)
  endif()
  if(ZEDRIN_WEB_PAGE)
    install(FILES ${ZEDRIN_WEB_PAGE} DESTINATION bin)
  endif()
else()
  # What a Debian package carries beside the programs: the manual pages, the changelog and the
  # copyright file, all compressed as Debian's tools do it (gzip -9n, no time stamp), and the
  # bash completion of zedrin, which zedrin writes from its own option table.
  set(ZEDRIN_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)
  configure_file(packaging/changelog ${ZEDRIN_PACKAGE_DOCS}/changelog @ONLY)
  set(ZEDRIN_PACKAGE_DOC_FILES ${ZEDRIN_PACKAGE_DOCS}/zedrin.1.gz ${ZEDRIN_PACKAGE_DOCS}/changelog.gz
                               ${ZEDRIN_PACKAGE_DOCS}/zedrin.bash-completion)
  add_custom_command(
    OUTPUT ${ZEDRIN_PACKAGE_DOCS}/zedrin.bash-completion
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:zedrin> --bash-completion > ${ZEDRIN_PACKAGE_DOCS}/zedrin.bash-completion
    DEPENDS zedrin
    COMMENT "Making the bash completion of zedrin from its options")
  add_custom_command(
    OUTPUT ${ZEDRIN_PACKAGE_DOCS}/zedrin.1.gz
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${PROJECT_SOURCE_DIR}/packaging/make-zedrin-man.sh $<TARGET_FILE:zedrin> ${ZEDRIN_PACKAGE_DOCS}/zedrin.1
    COMMAND gzip -9nf ${ZEDRIN_PACKAGE_DOCS}/zedrin.1
    DEPENDS zedrin ${PROJECT_SOURCE_DIR}/packaging/make-zedrin-man.sh
    COMMENT "Making the manual page of zedrin from its help")
  add_custom_command(
    OUTPUT ${ZEDRIN_PACKAGE_DOCS}/changelog.gz
    COMMAND gzip -9nkf ${ZEDRIN_PACKAGE_DOCS}/changelog
    DEPENDS ${ZEDRIN_PACKAGE_DOCS}/changelog)
  install(FILES ${ZEDRIN_PACKAGE_DOCS}/zedrin.1.gz DESTINATION share/man/man1)
  install(FILES ${ZEDRIN_PACKAGE_DOCS}/changelog.gz packaging/copyright DESTINATION share/doc/zedrin-codec)
  install(FILES ${ZEDRIN_PACKAGE_DOCS}/zedrin.bash-completion DESTINATION share/bash-completion/completions
          RENAME zedrin)
  if(ZEDRIN_WINDOW)
    add_custom_command(
      OUTPUT ${ZEDRIN_PACKAGE_DOCS}/zedrin-codec.1.gz
      COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/zedrin-codec.1 > ${ZEDRIN_PACKAGE_DOCS}/zedrin-codec.1.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/packaging/zedrin-codec.1)
    list(APPEND ZEDRIN_PACKAGE_DOC_FILES ${ZEDRIN_PACKAGE_DOCS}/zedrin-codec.1.gz)
    install(FILES ${ZEDRIN_PACKAGE_DOCS}/zedrin-codec.1.gz DESTINATION share/man/man1)
  endif()
  add_custom_target(zedrin_package_docs ALL DEPENDS ${ZEDRIN_PACKAGE_DOC_FILES})
  # The page beside the programs' data, and a desktop entry that opens it in the user's browser
  # (xdg-open, which the package recommends; it is no program of the package's, hence the override).
  if(ZEDRIN_WEB_PAGE)
    install(FILES ${ZEDRIN_WEB_PAGE} DESTINATION share/zedrin-codec)
    # The entry names the page where it is installed, so it is written once the prefix is known.
    install(CODE "configure_file(\"${PROJECT_SOURCE_DIR}/packaging/zedrin-codec-page.desktop\"
                                 \"${ZEDRIN_PACKAGE_DOCS}/zedrin-codec-page.desktop\" @ONLY)")
    install(FILES ${ZEDRIN_PACKAGE_DOCS}/zedrin-codec-page.desktop DESTINATION share/applications)
    install(FILES packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME zedrin-codec)
    set(ZEDRIN_DEB_RECOMMENDS "bash-completion, xdg-utils")
  else()
    set(ZEDRIN_DEB_RECOMMENDS bash-completion)
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Lines of at most 80 characters, as Debian's tools show them.
  set(CPACK_PACKAGE_DESCRIPTION "A window (zedrin-codec) and a command line (zedrin) that turn the packed\n\
tile streams of cartridge-era game images into plain 2-bit planar tiles and\n\
back.")
  # bash-completion is what loads the completion of zedrin when its name is first typed; xdg-utils
  # opens the page.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ${ZEDRIN_DEB_RECOMMENDS})
  if(TARGET zedrin_python)
    # As Debian ships a module for Python: a package of its own, python3-zedrin, beside the
    # programs' package; each gets the dependencies that dpkg-shlibdeps finds for its files.
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME zedrin-codec)
    # The module's package has no completion to load.
    unset(CPACK_DEBIAN_PACKAGE_RECOMMENDS)
    set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS ${ZEDRIN_DEB_RECOMMENDS})
    # A component's package takes its component's description, not the one above.
    set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zedrin)
    # Every Debian package carries its own copyright file and changelog.
    install(FILES ${ZEDRIN_PACKAGE_DOCS}/changelog.gz packaging/copyright DESTINATION share/doc/python3-zedrin
            COMPONENT python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    # The module is built for one version of Python 3, and only that one imports it.
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${ZEDRIN_PYTHON_NEXT_MINOR})")
    set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Python 3 module of ZEDRIN RLE CODEC: import zedrin decodes, codes\n\
and finds the packed tile streams of cartridge-era game images and turns tiles\n\
into PNG tile sheets and back, over bytes a script holds.")
  endif()
endif()
include(CPack)
