# plo_library(<name> [DEPS <targets>...])
# One library per folder, made of every .cpp in the folder (not its sub-folders).
# A folder without sources yet is an interface library, so layers can link it already.
function(plo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # The fuzz targets see the coverage of the code they test, not only of their own source.
    if(PLO_FUZZ)
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# plo_test(<name> LABEL <label> [DEPS <targets>...] [DIR <folder>] [LOCK <resource>] [TIMEOUT <s>]
#          [PACED])
# One GoogleTest executable made of every .cpp in the folder; each test case becomes a CTest
# test carrying the label (unit, gl, audio, net or e2e). Tests that name the same LOCK never run
# at the same time (tests that show windows and type into them share "desktop"). TIMEOUT bounds
# each test case's run time in place of the test command's limit.
# PACED: the tests start the program, whose waits stretch with the machine's pace (PloPace).
# Each takes one of the PLO_E2E_PARALLEL "e2e" slots of the build's resource file, so only so
# many of them and their displays run at once, and its TIMEOUT is multiplied by the build's
# factor (PLO_E2E_BUILD_FACTOR) and, when ctest runs, by PLO_E2E_TIME_FACTOR of its environment.
function(plo_test name)
  cmake_parse_arguments(ARG "PACED" "LABEL;DIR;LOCK;TIMEOUT" "DEPS;ENVIRONMENT" ${ARGN})
  set(timeout_property)
  if(ARG_TIMEOUT)
    set(timeout_property TIMEOUT ${ARG_TIMEOUT})
  endif()
  set(lock_property)
  if(ARG_LOCK)
    set(lock_property RESOURCE_LOCK ${ARG_LOCK})
  endif()
  set(environment_property)
  if(ARG_ENVIRONMENT)
    set(environment_property ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} plo_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PLO_RUN_DIR="${PLO_RUN_DIR}")
  set(slot_property)
  if(ARG_PACED)
    set(slot_property RESOURCE_GROUPS e2e:1)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${ARG_LABEL} ${lock_property} ${environment_property} ${timeout_property} ${slot_property})
  if(ARG_PACED AND ARG_TIMEOUT)
    # Read by ctest after the discovered tests, whose names are then in ${name}_TESTS.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_paced.cmake)
    file(WRITE ${script} "
set(plo_timeout ${ARG_TIMEOUT})
math(EXPR plo_timeout \"\${plo_timeout} * ${PLO_E2E_BUILD_FACTOR}\")
# A factor such as 2.5 counts as 3 here.
if(\"\$ENV{PLO_E2E_TIME_FACTOR}\" MATCHES \"^([0-9]+)([.]([0-9]*))?$\")
  set(plo_factor \${CMAKE_MATCH_1})
  if(\"\${CMAKE_MATCH_3}\" MATCHES \"[1-9]\")
    math(EXPR plo_factor \"\${plo_factor} + 1\")
  endif()
  if(plo_factor GREATER 1)
    math(EXPR plo_timeout \"\${plo_timeout} * \${plo_factor}\")
  endif()
endif()
foreach(plo_test IN LISTS ${name}_TESTS)
  set_tests_properties(\"\${plo_test}\" PROPERTIES TIMEOUT \${plo_timeout})
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()
