# What `cmake --install` puts on a desktop, and the Debian package made of it
# (scripts/package). Included by the top-level CMakeLists.txt.
include(GNUInstallDirs)

set(PIECEWORK_APP_ID ru.piecework.Piecework)
set(PIECEWORK_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Manual pages and a package's change log are installed compressed, as Debian
# expects them; -n keeps the file's name and time out, so a build is repeatable.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(piecework_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
endfunction()
piecework_gzip(${PIECEWORK_PACKAGING_DIR}/piecework.1 ${CMAKE_BINARY_DIR}/piecework.1.gz)
piecework_gzip(${PIECEWORK_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_target(piecework_compressed_docs ALL
  DEPENDS ${CMAKE_BINARY_DIR}/piecework.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)

install(TARGETS piecework RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PIECEWORK_PACKAGING_DIR}/${PIECEWORK_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PIECEWORK_PACKAGING_DIR}/${PIECEWORK_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PIECEWORK_PACKAGING_DIR}/${PIECEWORK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/piecework.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/db/schema.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/piecework)
install(FILES ${PIECEWORK_PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/piecework)

# The package. Its dependencies are those of the binary, found by dpkg-shlibdeps,
# and what the program loads by name at run time: the ODBC driver and Qt's ODBC
# plugin, and a platform plugin for the windows.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME piecework)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Piecework developers")
set(CPACK_PACKAGE_CONTACT "Piecework developers <piecework@piecework.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client of a piece-work accounts department")
set(CPACK_PACKAGE_DESCRIPTION
  "Foremen enter, day by day and shift by shift, what each worker of a
production floor paid by the piece produced; the warehouse accepts the
records; economists draw period reports (printed, PDF or .xlsx); an
administrator keeps workers, products, operations with their prices and
norms, and the monthly hours time sheet. The user interface is in Russian.
The data lives in PostgreSQL, reached through ODBC.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "odbc-postgresql, libqt6sql6-odbc, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client")
include(CPack)
