# add_updater(TARGET OUTPUT_NAME): the updater program of the build's target
# (its start-up and window on the core), OUTPUT_NAME in the build folder. The
# window's code is compiled once, with the build's settings; the update keys
# come from the first generated/BuildSettings.h on the include path of the
# program's own BuiltInUpdateKeys.cpp, so a second program can be built with
# other keys.
function(add_updater target output_name)
  if(NOT TARGET updater_window)
    if(TOMBAL_OS STREQUAL linux)
      file(GLOB window_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/gtk/*.cpp)
      add_library(updater_window OBJECT ${window_sources})
      target_link_libraries(updater_window PUBLIC tombal_app_common wx_gui)
    else()
      file(GLOB window_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/win32/*.cpp)
      add_library(updater_window OBJECT ${window_sources})
      target_link_libraries(updater_window PUBLIC tombal_app_common comctl32)
      # Wide-character Windows calls throughout; the entry point is wWinMain.
      target_compile_definitions(updater_window PUBLIC UNICODE _UNICODE)
    endif()
  endif()
  if(TOMBAL_OS STREQUAL linux)
    add_executable(${target} ${CMAKE_SOURCE_DIR}/resources/BuiltInUpdateKeys.cpp)
  else()
    # The application manifest and the version resource, with the vendor's settings.
    set(rc_file ${CMAKE_BINARY_DIR}/generated/update.rc)
    set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS ${TOMBAL_MANIFEST_FILE})
    add_executable(${target} WIN32 ${CMAKE_SOURCE_DIR}/resources/BuiltInUpdateKeys.cpp ${rc_file})
    # The shipped program carries no debug information (about 1 MB instead of 20).
    target_link_options(${target} PRIVATE -municode -s)
  endif()
  target_link_libraries(${target} PRIVATE updater_window)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name} SUFFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
