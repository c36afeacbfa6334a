# cmake -DBUILD=<build folder> -DPREFIX=<prefix> [-DRECORDS=<folder>] -P cmake/uninstall.cmake
# Undoes what make install wrote under $DESTDIR<prefix> (cmake/install.cmake's record of that
# destination): removes every file it wrote, then every folder it made once nothing is left
# in it, deepest first; a folder that was there before the install stays, and so does one
# that holds something else now. The record goes last.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_record.cmake)
tumbril_install_record(record destination)
if(NOT EXISTS "${record}")
  message(FATAL_ERROR "nothing installed into ${destination} by make install from ${BUILD} "
                      "(the same PREFIX and DESTDIR as the install's)")
endif()
tumbril_read_install_record("${record}" files folders)
foreach(path IN LISTS files)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()
# A folder sorts before the folders inside it: the reverse order empties each before its parent.
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    # rmdir removes a folder only when it is empty, hidden files counted.
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE not_empty ERROR_QUIET)
    if(not_empty)
      message(STATUS "Keeping: ${folder} (not empty)")
    else()
      message(STATUS "Removing: ${folder}")
    endif()
  endif()
endforeach()
get_filename_component(record_folder "${record}" DIRECTORY)
file(REMOVE_RECURSE "${record_folder}")
