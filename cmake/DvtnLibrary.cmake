# dvtn_library(NAME DIR [DIR...] [EXCLUDE file...] [DEPENDS library...])
# A static library made of every .cpp directly in src/DIR (sources are globbed, so adding a file
# needs no change here). Every library sees src/ as its include root and the common packages.
# DEPENDS names the libraries it may use, all of them lower in the stack (src/CMakeLists.txt);
# they are linked PUBLIC, so a library's users get the whole stack below it.
function(dvtn_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPENDS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
    foreach(ex IN LISTS ARG_EXCLUDE)
      list(REMOVE_ITEM dir_sources ${PROJECT_SOURCE_DIR}/src/${dir}/${ex})
    endforeach()
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "// no sources yet\n")
    set(sources ${empty})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC
    ${ARG_DEPENDS}
    Threads::Threads fmt::fmt pugixml::pugixml nlohmann_json::nlohmann_json
    Microsoft.GSL::GSL)
endfunction()

# dvtn_test(NAME DIR): one GoogleTest program of every .cpp in tests/DIR, each test run as its
# own CTest case (so the program's process-wide state starts fresh for every test).
function(dvtn_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE dvtn_all dvtn_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${dir} ENVIRONMENT "DVTN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# dvtn_fuzz(NAME): the libFuzzer program fuzz_NAME of fuzz/NAME.cpp, with the fuzz support and
# the whole program; its seed corpus is fuzz/corpus/NAME/. Only with DVTN_BUILD_FUZZ.
function(dvtn_fuzz name)
  add_executable(fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE dvtn_fuzz_support dvtn_all)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(dvtn_fuzz_all fuzz_${name})
endfunction()
