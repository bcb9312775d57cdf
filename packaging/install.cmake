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
piecework_gzip(${PIECEWORK_PACKAGING_DIR}/piecework-db.1 ${CMAKE_BINARY_DIR}/piecework-db.1.gz)
piecework_gzip(${PIECEWORK_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_target(piecework_compressed_docs ALL
  DEPENDS ${CMAKE_BINARY_DIR}/piecework.1.gz ${CMAKE_BINARY_DIR}/piecework-db.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)

install(TARGETS piecework RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PIECEWORK_PACKAGING_DIR}/${PIECEWORK_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PIECEWORK_PACKAGING_DIR}/${PIECEWORK_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PIECEWORK_PACKAGING_DIR}/${PIECEWORK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/piecework.1.gz ${CMAKE_BINARY_DIR}/piecework-db.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The database's upkeep: the command, the schema, the roles, the numbered upgrade steps
# with their rules (the deltas of unfinished work, upgrades/next-*.sql, are no step),
# and the notes that tell what the mends do. piecework-db finds the SQL in
# share/piecework beside its bin/.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/piecework-db DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/db/schema.sql ${CMAKE_SOURCE_DIR}/db/roles.sql
  DESTINATION ${CMAKE_INSTALL_DATADIR}/piecework)
file(GLOB PIECEWORK_UPGRADE_STEPS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/db/upgrades/[0-9][0-9][0-9][0-9]_*.sql)
install(FILES ${PIECEWORK_UPGRADE_STEPS} ${CMAKE_SOURCE_DIR}/db/upgrades/rules.sql
  DESTINATION ${CMAKE_INSTALL_DATADIR}/piecework/upgrades)
install(FILES ${CMAKE_SOURCE_DIR}/db/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/piecework
  RENAME README.database.md)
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
# Qt's own texts in Russian (standard buttons and dialogs), and the desktop's opener
# of saved workbooks (xdg-open).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-liberation, qt6-translations-l10n, xdg-utils")
# piecework-db runs psql, pg_dump and pg_restore; a workstation needs none of them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client")
include(CPack)
