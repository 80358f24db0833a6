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

# plo_test(<name> LABEL <label> [DEPS <targets>...] [DIR <folder>] [LOCK <resource>] [TIMEOUT <s>])
# One GoogleTest executable made of every .cpp in the folder; each test case becomes a CTest
# test carrying the label (unit, gl, audio, net or e2e). Tests that name the same LOCK never run
# at the same time (tests that show windows and type into them share "desktop"). TIMEOUT bounds
# each test case's run time in place of the test command's limit.
function(plo_test name)
  cmake_parse_arguments(ARG "" "LABEL;DIR;LOCK;TIMEOUT" "DEPS;ENVIRONMENT" ${ARGN})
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
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${ARG_LABEL} ${lock_property} ${environment_property} ${timeout_property})
endfunction()
