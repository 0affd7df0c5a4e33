# add_updater(TARGET OUTPUT_NAME): the updater program of the build's target
# (its start-up and window on the core), OUTPUT_NAME in the build folder. The
# build settings come from the first generated/BuildSettings.h on the include
# path, so a second program can be built with other settings.
function(add_updater target output_name)
  if(TOMBAL_OS STREQUAL linux)
    file(GLOB window_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/gtk/*.cpp)
    add_executable(${target} ${window_sources} ${CMAKE_SOURCE_DIR}/resources/BuiltInUpdateKeys.cpp)
    target_link_libraries(${target} PRIVATE tombal_app_common wx_gui)
  else()
    # The application manifest and the version resource, with the vendor's settings.
    set(rc_file ${CMAKE_BINARY_DIR}/generated/update.rc)
    set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS ${TOMBAL_MANIFEST_FILE})
    file(GLOB window_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/win32/*.cpp)
    add_executable(${target} WIN32 ${window_sources} ${CMAKE_SOURCE_DIR}/resources/BuiltInUpdateKeys.cpp ${rc_file})
    target_link_libraries(${target} PRIVATE tombal_app_common comctl32)
    # Wide-character Windows calls throughout; the entry point is wWinMain.
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
    # The shipped program carries no debug information (about 1 MB instead of 20).
    target_link_options(${target} PRIVATE -municode -s)
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name} SUFFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
