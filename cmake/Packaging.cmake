# Debian packages (cpack -G DEB in the build tree, or the target `packages`):
#   velka        the report programs (velka-report, velka-host, velka-sql), the plug-in
#                and its private libraries, their manual pages
#   velka-admin  velka-admin and the schema files it creates databases from
#   velka-demo   velka-demo-db, the demo database generator
# Dependencies are worked out from the binaries (dpkg-shlibdeps); the few loaded at
# run time (Qt's SQLite driver and platform plug-ins, the report's fonts) are named here.

velka_program(velka-report COMPONENT programs NAME "supplier advance report from the command line")
velka_program(velka-host COMPONENT programs NAME "host program of the supplier advance report plug-in")
velka_program(velka-sql COMPONENT programs NAME "run one statement on an ERP database")
velka_program(velka-admin COMPONENT admin NAME "administer an ERP database: users, passwords, companies")
velka_program(velka-demo-db COMPONENT demo NAME "write a demo ERP database")
velka_private_library(velka_core velka_db velkaadiantfornec_impl velkaadiantfornec)
# The plug-in's own file calls only into its implementation; it still names the C library
# it runs on, as every shared object in a package must.
target_link_options(velkaadiantfornec PRIVATE "LINKER:--no-as-needed")
# The host loads the plug-in beside itself (the build tree) or from the private folder.
target_compile_definitions(velka-host PRIVATE VELKA_PLUGIN_DIR="../${VELKA_PRIVATE_LIBDIR}")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/erp/schema/ DESTINATION ${VELKA_DATADIR}/schema COMPONENT admin
  FILES_MATCHING PATTERN "*.sql" PATTERN "*.md")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/erp/server/ DESTINATION ${VELKA_DATADIR}/server COMPONENT admin
  FILES_MATCHING PATTERN "*.sql")

# Each package's copyright and changelog (a native package: changelog.gz).
string(TIMESTAMP VELKA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(VELKA_MAINTAINER "Velka ERP <erp@velka.com.br>")
foreach(component programs admin demo)
  if(component STREQUAL "programs")
    set(package velka)
  else()
    set(package velka-${component})
  endif()
  set(doc ${PROJECT_BINARY_DIR}/packaging/${package})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${doc}/changelog @ONLY)
  file(MAKE_DIRECTORY ${doc})
  add_custom_command(OUTPUT ${doc}/changelog.gz
    COMMAND gzip -9nkf ${doc}/changelog
    DEPENDS ${doc}/changelog)
  list(APPEND VELKA_PACKAGE_DOCS ${doc}/changelog.gz)
  install(FILES ${doc}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
add_custom_target(package_docs ALL DEPENDS ${VELKA_PACKAGE_DOCS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velka)
set(CPACK_PACKAGE_VENDOR "Velka ERP")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELKA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL programs admin demo)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELKA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs of velka-admin and velka-demo link the private libraries of velka.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/bin)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME velka)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_ADMIN_PACKAGE_NAME velka-admin)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME velka-demo)

include(CPack)
cpack_add_component(programs DISPLAY_NAME "velka"
  DESCRIPTION "supplier advance report of the Velka ERP: programs and plug-in\nThe report of advances to suppliers and their settlement: velka-report for\nscheduled runs (PDF, CSV, JSON, xlsx), velka-host with the report window,\nvelka-sql, and the plug-in the ERP's financial module loads.")
cpack_add_component(admin DISPLAY_NAME "velka-admin" DEPENDS programs
  DESCRIPTION "administration of the Velka ERP database\nvelka-admin creates an empty ERP database in a folder or on a PostgreSQL\nserver and manages its users, their passwords, the companies each may see\nand the password of the role VELKA_USER.")
cpack_add_component(demo DISPLAY_NAME "velka-demo" DEPENDS programs
  DESCRIPTION "demo database generator of the Velka ERP\nvelka-demo-db writes an ERP database of made-up suppliers and advances for\ntrying the report, in a folder or on a PostgreSQL server.")

# The packages need what they hold, not the whole tree (tests, benchmarks): installing
# builds nothing by itself, the target `packages` builds what goes in.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(packages
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Debian packages in ${PROJECT_BINARY_DIR}/packages"
  VERBATIM)
add_dependencies(packages velka-report velka-host velka-sql velka-admin velka-demo-db
  velka_core velka_db velkaadiantfornec_impl velkaadiantfornec package_docs)
if(VELKA_MAN_PAGES)
  add_dependencies(packages velka-report_manpage velka-host_manpage velka-sql_manpage velka-admin_manpage
    velka-demo-db_manpage)
endif()
