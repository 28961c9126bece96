# velka_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI] [SERVER_ONLY]
#                [DEPENDS <targets...>] [DEFINITIONS <defs...>] [INCLUDES <dirs...>])
#
# One GoogleTest executable. GUI tests get a QApplication (offscreen platform)
# from tests/support/gui_main.cpp and the label "gui"; the others use gtest's main
# and join the `nongui_tests` target that the sanitizer run builds. GUI tests are
# left out where VELKA_GUI_TESTS is off (the sanitizer configuration).
# SERVER_ONLY: tests that need the test cluster (both engines side by side): built
# and registered only where VELKA_SERVER_TESTS is on, once, as velka_add_server_tests
# registers them.
# DEPENDS: targets the test runs (programs, the plug-in) that must be built first.
# The GUI test programs share one precompiled header (Widgets, QtTest, GoogleTest),
# built once by velka_gui_test_pch with the programs' own flags, instead of one per
# program: the header set is the same and is most of each program's compile time.
#
# Test code is compiled without optimisation whatever the build type: the code under
# test keeps the build's flags, and the tests' own code (GoogleTest's macros, Qt's
# templates) compiles about a third faster at -O0, where it is most of the build.
# velka_test_code(<target>) applies it; every target under tests/ gets it through the
# folder's compile options.
set(VELKA_TEST_CODE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O0>)
function(velka_test_code target)
  target_compile_options(${target} PRIVATE ${VELKA_TEST_CODE_OPTIONS})
endfunction()

# velka_test_pch(<name> <header> <Qt library>): a precompiled header shared by test
# programs (REUSE_FROM), built with the test code's flags.
function(velka_test_pch name header qt)
  add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
  target_link_libraries(${name} PRIVATE velka_warnings ${qt} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE VELKA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  velka_test_code(${name})
  velka_precompile(${name} ${header})
endfunction()

# The non-GUI test programs share one too (GoogleTest and Qt Core).
if(VELKA_BUILD_TESTS)
  velka_test_pch(velka_core_test_pch core_tests.h Qt6::Core)
endif()
if(VELKA_GUI_TESTS)
  velka_test_pch(velka_gui_test_pch tests.h Qt6::Widgets)
endif()

function(velka_add_test)
  cmake_parse_arguments(T "GUI;SERVER_ONLY" "NAME" "SOURCES;LIBS;DEPENDS;DEFINITIONS;INCLUDES" ${ARGN})
  if(T_GUI AND NOT VELKA_GUI_TESTS)
    return()
  endif()
  if(T_SERVER_ONLY AND NOT VELKA_SERVER_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE velka_warnings ${T_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE VELKA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ${T_DEFINITIONS})
  if(T_INCLUDES)
    target_include_directories(${T_NAME} PRIVATE ${T_INCLUDES})
  endif()
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  if(T_GUI)
    target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/gui_main.cpp)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Widgets Qt6::Test)
    target_precompile_headers(${T_NAME} REUSE_FROM velka_gui_test_pch)
    target_compile_options(${T_NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch>)
    set(labels gui)
  else()
    target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/core_main.cpp)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Core)
    target_precompile_headers(${T_NAME} REUSE_FROM velka_core_test_pch)
    target_compile_options(${T_NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch>)
    set(labels core)
    add_dependencies(nongui_tests ${T_NAME})
  endif()
  if(T_SERVER_ONLY)
    velka_add_server_tests(${T_NAME})
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TEST_PREFIX "${T_NAME}.")
endfunction()

# The server engine's tests: where VELKA_SERVER_TESTS is on, the test run starts a
# throwaway PostgreSQL cluster (scripts/pg-cluster.sh, fixture "pg_cluster") and
# velka_add_server_tests(<test target>) registers that program's tests a second
# time, prefixed "<target>.server.", with the fixture databases on that cluster.
# The cluster lives under /tmp: its server runs as an unprivileged user, who must
# reach the folder whatever the permissions of the build tree.
if(VELKA_SERVER_TESTS)
  string(MD5 _velka_build_hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${_velka_build_hash}" 0 10 _velka_build_hash)
  set(VELKA_PG_CLUSTER_DIR "/tmp/velka-pg-${_velka_build_hash}")
  add_test(NAME pg_cluster_start
    COMMAND sh -c "bash '${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh' stop '${VELKA_PG_CLUSTER_DIR}' >/dev/null 2>&1; bash '${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh' start '${VELKA_PG_CLUSTER_DIR}'")
  add_test(NAME pg_cluster_stop
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh stop ${VELKA_PG_CLUSTER_DIR})
  set_tests_properties(pg_cluster_start PROPERTIES FIXTURES_SETUP pg_cluster LABELS server)
  set_tests_properties(pg_cluster_stop PROPERTIES FIXTURES_CLEANUP pg_cluster LABELS server)
endif()

function(velka_add_server_tests target)
  if(NOT VELKA_SERVER_TESTS OR NOT TARGET ${target})
    return()
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS server
               ENVIRONMENT "VELKA_TEST_PG_CLUSTER=${VELKA_PG_CLUSTER_DIR}"
               ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen"
               FIXTURES_REQUIRED pg_cluster
    TEST_PREFIX "${target}.server.")
endfunction()
