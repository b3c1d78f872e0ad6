# linetta_library(NAME [DEPS dep...])
# One library target per folder, named linetta_NAME, made of every .cpp file below the folder.
# A folder without sources yet becomes an interface target so that dependants still link.
function(linetta_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(linetta_${name} STATIC ${sources})
    target_include_directories(linetta_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(linetta_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(linetta_${name} INTERFACE)
    target_include_directories(linetta_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(linetta_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# linetta_test_folder(NAME DEPS dep...)
# One GoogleTest executable for a tests/ subfolder, made of every .cpp in it.
function(linetta_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    LINETTA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LINETTA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANGUAGE=;LC_ALL=;LC_MESSAGES=;LANG=C.UTF-8;${ARG_ENVIRONMENT}")
endfunction()

# linetta_benchmark(NAME SOURCES... DEPS dep...)
function(linetta_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# linetta_bench_folder(NAME DEPS dep...)
# One benchmark executable bench_NAME for a bench/ subfolder, made of every .cpp in it.
function(linetta_bench_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  linetta_benchmark(${name} SOURCES ${sources} DEPS ${ARG_DEPS} benchmark::benchmark_main)
endfunction()
