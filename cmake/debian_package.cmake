# The Debian package: the program, its manual page, and the copyright and changelog that a
# package carries under /usr/share/doc, all built from the sources so that every build makes
# the same files.

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The tumbrilcoxast project <${tumbril_contact_address}>")

# The copyright in the machine-readable form, its licence text taken from LICENSE: each line
# indented by one blank, an empty one written as a lone point.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*\n\n(Permission is hereby granted)" "\\1" licence_terms "${licence}")
string(REGEX REPLACE "\n+$" "" licence_terms "${licence_terms}")
string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REPLACE "\n" "\n " licence_terms " ${licence_terms}")
configure_file(${PROJECT_SOURCE_DIR}/package/copyright.in copyright @ONLY)

# The changelog's latest entry carries the project's version.
configure_file(${PROJECT_SOURCE_DIR}/package/changelog.in changelog @ONLY)
add_custom_command(OUTPUT changelog.gz
  COMMAND gzip -9n -c changelog > changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  COMMENT "Compressing the changelog")
add_custom_target(package_documents ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumbrilcoxast)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "probability distributions of one throw of N dice with F faces")
# Lines of the extended description stay within 80 columns, as the package tools show them.
set(CPACK_PACKAGE_DESCRIPTION [=[
tumbrilcoxast works out the distribution of the sum of N identical dice with
F faces and, for every face value k, of the throws whose highest die is k or
more. It throws the dice at random, with an automatic mode that stops when the
probabilities settle, or walks through all F^N combinations, and writes both
tables to results.txt and sum_results.txt. The dialogue is in Italian.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The package's dates: the tools that make it stamp the gzip, tar and ar headers with
# SOURCE_DATE_EPOCH, and with the time of the build when it is unset. Unset, it becomes the
# date of the changelog's latest entry, read when cpack runs, so that two builds make the same
# bytes; a date given in the environment is kept.
file(STRINGS ${CMAKE_CURRENT_BINARY_DIR}/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^.*>  " "" changelog_date "${changelog_trailer}")
execute_process(COMMAND date -u -d "${changelog_date}" +%s
                OUTPUT_VARIABLE changelog_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/package_dates.cmake.in package_dates.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/package_dates.cmake)
include(CPack)
