# Helpers that keep every subsystem's build file a few lines long.

# qdv_library(<name> [PUBLIC_DEPS <targets>...] [DEPS <targets>...])
# The static library of one folder: every .cpp in the calling folder, with include paths rooted
# at src/. PUBLIC_DEPS are the libraries the folder's headers include; DEPS (private) those
# only its sources use. Which folder may include which is the layer table's
# (cmake/LayerTable.txt), checked by scripts/check-includes.sh.
function(qdv_library name)
    cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
endfunction()

# qdv_test_suite(<name> [THREADED] [DEPS <targets>...])
# One test executable of every .cpp in the calling folder, registered with ctest. THREADED marks
# a suite with tests that start threads: its tests get the label "threads", which the
# ThreadSanitizer preset runs, and the target "threaded_tests" builds it.
function(qdv_test_suite name)
    cmake_parse_arguments(ARG "THREADED" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp
                           ${PROJECT_SOURCE_DIR}/tests/support/TestUserFolders.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE QDV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
                                               QDV_TEST_DOCUMENTS_DIR="${CMAKE_BINARY_DIR}/test-documents")
    # Mesa's shader cache writes from a thread of its own, which LeakSanitizer's exit check can
    # trip over while it goes; tests keep no cache anyway.
    set(environment ENVIRONMENT "MESA_SHADER_CACHE_DISABLE=true")
    if(ARG_THREADED)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads ${environment})
        add_dependencies(threaded_tests ${name})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${environment})
    endif()
endfunction()

# qdv_benchmark(<name> <source> [DEPS <targets>...])
function(qdv_benchmark name source)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
