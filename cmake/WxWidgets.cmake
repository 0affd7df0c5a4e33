# wxWidgets through wx-config: wx_gui for the Linux start-up and window (app/gtk/); the core uses no toolkit.
find_program(WX_CONFIG NAMES wx-config REQUIRED)

function(tombal_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE link OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(link UNIX_COMMAND "${link}")
  add_library(${name} INTERFACE)
  target_compile_options(${name} INTERFACE ${flags})
  target_link_libraries(${name} INTERFACE ${link})
endfunction()

tombal_wx_target(wx_gui "core,base")
