# Test registration helpers. Every test program is registered with ctest.
#
#   lq_core_test(NAME name SOURCES a.cpp b.cpp [LIBS x y])
#       a GoogleTest program over the Qt-free core (runs in the sanitizer build too)
#   lq_gui_test(NAME name SOURCES a.cpp [LIBS x] [XVFB])
#       a QtTest or GoogleTest program that opens windows; offscreen platform unless XVFB
#       is given, in which case it needs the real X server that scripts/test.sh starts
#   lq_benchmark(NAME name SOURCES a.cpp [LIBS x])
#       a Google Benchmark program (built, not run by ctest)
#
# The paths given to the programs are this project's own folders, also when another project
# takes it in with add_subdirectory.
set(LQ_PROJECT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(LQ_PROJECT_BINARY_DIR ${PROJECT_BINARY_DIR})
set(LQ_TEST_DATA_DIR ${LQ_PROJECT_SOURCE_DIR}/tests)

function(lq_core_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE lq_policy lqcore ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE LQ_TEST_DATA_DIR="${LQ_TEST_DATA_DIR}"
                             LQ_SOURCE_DIR="${LQ_PROJECT_SOURCE_DIR}" LQ_BINARY_DIR="${LQ_PROJECT_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS core TIMEOUT ${T_TIMEOUT})
endfunction()

function(lq_gui_test)
  cmake_parse_arguments(T "XVFB" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(LQ_CORE_ONLY)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE lq_policy lqapp ${T_LIBS} Qt6::Test)
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_compile_definitions(${T_NAME} PRIVATE LQ_TEST_DATA_DIR="${LQ_TEST_DATA_DIR}"
                             LQ_SOURCE_DIR="${LQ_PROJECT_SOURCE_DIR}" LQ_BINARY_DIR="${LQ_PROJECT_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(T_XVFB)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "gui;xvfb" TIMEOUT ${T_TIMEOUT}
                         ENVIRONMENT "QT_QPA_PLATFORM=xcb;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu")
  else()
    set_tests_properties(${T_NAME} PROPERTIES LABELS gui TIMEOUT ${T_TIMEOUT}
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu")
  endif()
endfunction()

function(lq_benchmark)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT LQ_BUILD_BENCH)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE lq_policy lqcore ${T_LIBS} benchmark::benchmark)
  target_compile_definitions(${T_NAME} PRIVATE LQ_SOURCE_DIR="${LQ_PROJECT_SOURCE_DIR}")
endfunction()
