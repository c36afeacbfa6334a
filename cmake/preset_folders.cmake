# The build folders, as CMakePresets.json names them: the presets own them, and the Makefile
# and the tests ask here. In a build: include() it, then
#   tumbril_preset_folder(<preset> <variable>)
# sets <variable> to the folder of a configure preset. As a script:
#   cmake [-DPRESET=<preset>] -P cmake/preset_folders.cmake
# prints that preset's folder (without PRESET, every preset's, one a line), relative to the
# sources.

# The folders of PRESET (or of every configure preset), relative to SOURCE_DIR.
function(tumbril_preset_folders source_dir preset variable)
  file(READ ${source_dir}/CMakePresets.json presets)
  string(JSON count LENGTH "${presets}" configurePresets)
  math(EXPR last "${count} - 1")
  set(folders "")
  foreach(i RANGE ${last})
    string(JSON name GET "${presets}" configurePresets ${i} name)
    string(JSON folder ERROR_VARIABLE none GET "${presets}" configurePresets ${i} binaryDir)
    if(none OR (preset AND NOT name STREQUAL preset))
      continue()
    endif()
    string(REPLACE "\${sourceDir}/" "" folder "${folder}")
    list(APPEND folders ${folder})
  endforeach()
  if(NOT folders)
    message(FATAL_ERROR "no build folder for the preset \"${preset}\" in CMakePresets.json")
  endif()
  set(${variable} ${folders} PARENT_SCOPE)
endfunction()

function(tumbril_preset_folder preset variable)
  tumbril_preset_folders(${PROJECT_SOURCE_DIR} ${preset} folder)
  set(${variable} ${PROJECT_SOURCE_DIR}/${folder} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(sources ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  tumbril_preset_folders(${sources} "${PRESET}" folders)
  list(JOIN folders "\n" text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endif()
