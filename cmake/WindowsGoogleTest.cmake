# GoogleTest and GoogleMock for the Windows tests, built from Debian's source
# package (googletest) with the same mingw toolchain as the product.
set(TOMBAL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
if(NOT EXISTS ${TOMBAL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${TOMBAL_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Its targets come with the GTest:: names that find_package gives on Linux.
add_subdirectory(${TOMBAL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Only the tests run on it: built unoptimised and without debug information,
# it compiles in a fraction of the time.
foreach(library gtest gtest_main gmock gmock_main)
  target_compile_options(${library} PRIVATE -O0 -g0)
endforeach()
