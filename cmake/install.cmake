# The installed tree (cmake --install build --prefix P):
#   P/bin/                 the tools (lens_add_tool installs each)
#   P/share/man/man1/      a man page per tool, from its --help
#   P/share/lens-engine/   the workbook, the examples, the glass table, the
#                          documents
# and the Debian package of the same tree (cpack -G DEB in the build folder).
set(LENS_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/lens-engine)

install(FILES frontend/lens-workbook.fods DESTINATION ${LENS_SHARE_DIR})
install(DIRECTORY examples/ DESTINATION ${LENS_SHARE_DIR}/examples
        PATTERN "OUT_M.xls" EXCLUDE PATTERN "*.svg" EXCLUDE PATTERN "*.lock" EXCLUDE PATTERN "*.lens-tmp" EXCLUDE
        PATTERN "flag.txt" EXCLUDE)
install(FILES data/glass/glasses.tsv data/glass/README.md DESTINATION ${LENS_SHARE_DIR}/glass)
install(FILES README.md DESTINATION ${LENS_SHARE_DIR})
foreach(document CHANGELOG.md CONTRIBUTING.md)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${document})
    install(FILES ${document} DESTINATION ${LENS_SHARE_DIR})
  endif()
endforeach()
install(DIRECTORY docs/ DESTINATION ${LENS_SHARE_DIR}/docs)
install(FILES frontend/README.md DESTINATION ${LENS_SHARE_DIR}/docs RENAME workbook.md)
# Every picture that workbook.md shows.
install(FILES frontend/screenshot-in_fm.png frontend/screenshot-charts.png frontend/screenshot-layout.png
              frontend/screenshot-image.png frontend/screenshot-fields.png DESTINATION ${LENS_SHARE_DIR}/docs)

# The Debian package: cpack -G DEB in the build folder writes
# lens-engine_VERSION_ARCH.deb, which installs under /usr.
set(CPACK_PACKAGE_NAME lens-engine)
set(CPACK_PACKAGE_VENDOR "lens-engine")
set(CPACK_PACKAGE_CONTACT "lens-engine maintainers <lens-engine@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lens-design engine: real-ray trace, aberrations and optimisation beside a spreadsheet")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The tools need the C and C++ runtimes only; dpkg-shlibdeps (package
# dpkg-dev) states their versions when it is there.
find_program(LENS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LENS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
