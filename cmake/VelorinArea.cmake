# One static library per source area, built from every .cpp file in its folder tree
# (a header-only area is an interface library).
function(velorin_area name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# One GoogleTest executable per test area, built from every .cpp file in its folder tree; each of
# its tests is a test of its own for CTest.
function(velorin_tests name folder)
  velorin_test_executable(${name} ${folder} ${ARGN})
  if(TARGET ${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "${VELORIN_TEST_ENVIRONMENT}")
  endif()
endfunction()

# The same, run by CTest as one test: for areas whose tests share a costly set-up made once per
# process (a face model loaded by a server).
function(velorin_tests_in_one_process name folder)
  velorin_test_executable(${name} ${folder} ${ARGN})
  if(TARGET ${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VELORIN_TEST_ENVIRONMENT}")
  endif()
endfunction()

set(VELORIN_TEST_ENVIRONMENT
  "VELORIN_TEST_RESOURCES=${VELORIN_SOURCE_RESOURCES};VELORIN_TEST_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures")

function(velorin_test_executable name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gtest_main)
endfunction()
