# The records of make install (cmake/install.cmake), which make uninstall reads
# (cmake/uninstall.cmake): one a destination, $DESTDIR and the prefix together, in RECORDS
# (default <build>/installs). A record holds a line "destination <DESTDIR><prefix>", then a line
# "file <path>" for every file written and "folder <path>" for every folder made, the paths as
# they are on the disk ($DESTDIR in front).

# The record of the destination that BUILD, PREFIX, RECORDS and $DESTDIR name, and that
# destination as the record names it.
function(tumbril_install_record record_variable destination_variable)
  if(NOT BUILD OR NOT PREFIX)
    message(FATAL_ERROR "give -DBUILD=<build folder> -DPREFIX=<prefix>")
  endif()
  if(NOT RECORDS)
    set(RECORDS "${BUILD}/installs")
  endif()
  get_filename_component(RECORDS "${RECORDS}" ABSOLUTE)
  string(MD5 key "$ENV{DESTDIR}\n${PREFIX}")
  set(${record_variable} "${RECORDS}/${key}/record.txt" PARENT_SCOPE)
  set(${destination_variable} "$ENV{DESTDIR}${PREFIX}" PARENT_SCOPE)
endfunction()

# The files and folders of a record; none when there is no record.
function(tumbril_read_install_record record files_variable folders_variable)
  set(files "")
  set(folders "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^file (.*)$")
        list(APPEND files "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^folder (.*)$")
        list(APPEND folders "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  set(${files_variable} "${files}" PARENT_SCOPE)
  set(${folders_variable} "${folders}" PARENT_SCOPE)
endfunction()

function(tumbril_write_install_record record destination files folders)
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES folders)
  list(SORT files)
  list(SORT folders)
  set(text "destination ${destination}\n")
  foreach(path IN LISTS files)
    string(APPEND text "file ${path}\n")
  endforeach()
  foreach(path IN LISTS folders)
    string(APPEND text "folder ${path}\n")
  endforeach()
  file(WRITE "${record}" "${text}")
endfunction()
