# The files of each of the program's layers, and the build step that refuses an include against
# their direction. A file's layer is the folder it lives in; cmake/layer_rules.cmake says which.

include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

file(GLOB_RECURSE ULMORA_ALL_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
list(REMOVE_ITEM ULMORA_ALL_SOURCES ${CMAKE_SOURCE_DIR}/src/app/main.cpp)

foreach(layer IN LISTS ULMORA_LAYERS)
  string(TOUPPER ${layer} upper)
  set(ULMORA_${upper}_SOURCES "")
endforeach()
foreach(source IN LISTS ULMORA_ALL_SOURCES)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/src ${source})
  ulmora_layer_of(${relative} layer)
  if(NOT layer)
    message(FATAL_ERROR "src/${relative} lies in no layer: put it in the folder of its layer (README, Layout).")
  endif()
  string(TOUPPER ${layer} upper)
  list(APPEND ULMORA_${upper}_SOURCES ${source})
endforeach()

# Run before any layer compiles, again whenever a source changes: an include against the layers
# fails the build, naming the file, the include and both layers.
set(ULMORA_LAYER_STAMP ${CMAKE_BINARY_DIR}/layer_check.stamp)
add_custom_command(OUTPUT ${ULMORA_LAYER_STAMP}
  COMMAND ${CMAKE_COMMAND} -DULMORA_SOURCE_ROOT=${CMAKE_SOURCE_DIR}/src -DULMORA_STAMP=${ULMORA_LAYER_STAMP}
          -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
  DEPENDS ${ULMORA_ALL_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake ${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake
  COMMENT "Checking that every include of src/ runs down the layers"
  VERBATIM)
add_custom_target(ulmora_layer_check DEPENDS ${ULMORA_LAYER_STAMP})
