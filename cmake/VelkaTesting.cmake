# velka_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI]
#                [DEPENDS <targets...>] [DEFINITIONS <defs...>] [INCLUDES <dirs...>])
#
# One GoogleTest executable. GUI tests get a QApplication (offscreen platform)
# from tests/support/gui_main.cpp and the label "gui"; the others use gtest's main
# and join the `nongui_tests` target that the sanitizer run builds. GUI tests are
# left out where VELKA_GUI_TESTS is off (the sanitizer configuration).
# DEPENDS: targets the test runs (programs, the plug-in) that must be built first.
function(velka_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;DEPENDS;DEFINITIONS;INCLUDES" ${ARGN})
  if(T_GUI AND NOT VELKA_GUI_TESTS)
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
    set(labels gui)
  else()
    target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/core_main.cpp)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Core)
    set(labels core)
    add_dependencies(nongui_tests ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TEST_PREFIX "${T_NAME}.")
endfunction()
