# Helpers shared by every folder's CMakeLists.txt.

# wyn_library(NAME [DEPS lib...]): a static library of every .cpp/.c in the calling
# folder (sub-folders excluded), with the folder itself on the include path.
function(wyn_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)  # a folder whose code has not arrived yet: headers only
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# wyn_test(AREA [LIBS lib...]): one GoogleTest binary test_AREA of every .cpp in the
# calling folder; each test runs in its own temporary MACSIM_ROOT (tests/support), with a
# headless simulated screen even under an X server. A test that hangs fails after five
# minutes instead of holding the whole run.
function(wyn_test area)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${area} ${sources})
  target_compile_options(test_${area} PRIVATE -Wall -Wextra)
  target_link_libraries(test_${area} PRIVATE wyn_testsupport ${ARG_LIBS})
  gtest_discover_tests(test_${area}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "WYN_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures;MACSIM_DISPLAY=headless"
               TIMEOUT 300
    DISCOVERY_TIMEOUT 60)
endfunction()
