# Helpers that keep every subsystem's build file a few lines long.

# qdv_library(<name> [DEPS <targets>...])
# A static library of every .cpp in the calling folder, with include paths rooted at src/.
function(qdv_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# qdv_test_suite(<name> [DEPS <targets>...])
# One test executable of every .cpp in the calling folder, registered with ctest.
function(qdv_test_suite name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE QDV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# qdv_benchmark(<name> <source> [DEPS <targets>...])
function(qdv_benchmark name source)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# qdv_library_part(<library> [ALIAS <name>])
# Adds every .cpp of the calling folder to <library>: subsystems that reach into each other
# both ways share one library. ALIAS gives the folder's own name to that library for its users.
function(qdv_library_part library)
    cmake_parse_arguments(ARG "" "ALIAS" "" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    target_sources(${library} PRIVATE ${sources})
    if(ARG_ALIAS)
        add_library(${ARG_ALIAS} ALIAS ${library})
    endif()
endfunction()
