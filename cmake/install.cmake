# cmake -DBUILD=<build folder> -DPREFIX=<prefix> [-DSTRIP=ON] [-DRECORDS=<folder>]
#       -P cmake/install.cmake
# Installs a build under $DESTDIR<prefix> as cmake --install does, and writes down what that
# install made there: every file, and every folder that was not there before. Each destination
# ($DESTDIR and the prefix) has a record of its own in RECORDS (default <build>/installs), so
# that each can be undone (cmake/uninstall.cmake); an install again into the same destination
# adds to its record.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_record.cmake)
tumbril_install_record(record destination)

# The files the install writes, learnt from an install into a folder of its own first, so that
# the folders they need can be looked at before the real install makes them.
get_filename_component(record_folder "${record}" DIRECTORY)
set(probe "${record_folder}/probe")
file(REMOVE_RECURSE "${probe}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${probe}"
                        ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE probed LIST_DIRECTORIES false "${probe}/*")
file(REMOVE_RECURSE "${probe}")
set(new_folders "")
foreach(path IN LISTS probed)
  file(RELATIVE_PATH path "${probe}" "${path}")
  get_filename_component(folder "$ENV{DESTDIR}/${path}" DIRECTORY)
  while(NOT EXISTS "${folder}" AND NOT folder IN_LIST new_folders)
    list(APPEND new_folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()

if(STRIP)
  set(strip --strip)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}" ${strip}
                COMMAND_ERROR_IS_FATAL ANY)

# What this install wrote (the manifest lists it without $DESTDIR), added to what earlier
# installs into the same destination wrote and made.
file(STRINGS "${BUILD}/install_manifest.txt" written)
list(TRANSFORM written PREPEND "$ENV{DESTDIR}")
tumbril_read_install_record("${record}" files folders)
list(APPEND files ${written})
list(APPEND folders ${new_folders})
tumbril_write_install_record("${record}" "${destination}" "${files}" "${folders}")
