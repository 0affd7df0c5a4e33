# wxWidgets through wx-config: wx_base (no GUI) for the core library, wx_gui for the program.
find_program(WX_CONFIG NAMES wx-config REQUIRED)

function(tombal_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE link OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # The core library's objects end up in the GUI program as well, so the whole
  # program must see one wxUSE_GUI: base-only code compiles with the default too.
  string(REPLACE "-DwxUSE_GUI=0" "" flags "${flags}")
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(link UNIX_COMMAND "${link}")
  add_library(${name} INTERFACE)
  target_compile_options(${name} INTERFACE ${flags})
  target_link_libraries(${name} INTERFACE ${link})
endfunction()

tombal_wx_target(wx_base base)
tombal_wx_target(wx_gui "core,base")
