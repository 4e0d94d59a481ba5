#!/usr/bin/env bash
# test_summary.sh CMAKE CTEST SOURCE_DIR WORK GENERATOR MAKE_PROGRAM CXX: builds a small project whose tests skip as ours do
# (GoogleTest's GTEST_SKIP, with and without a message, and a script's skip code), runs it with
# ctest and checks what scripts/test's summary makes of that: the counts, and each skipped test
# with its reason on a line of its own.
set -eu
cmake=$1 ctest=$2 source=$3 work=$4 generator=$5 make_program=$6 cxx=$7
rm -rf "$work"
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(skips CXX)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
add_executable(skips skips.cpp)
target_link_libraries(skips GTest::gtest GTest::gtest_main)
gtest_discover_tests(skips DISCOVERY_MODE PRE_TEST)
add_test(NAME script.skips COMMAND sh -c "echo some noise; echo 'not tried: / is not a mount point'; exit 77")
set_tests_properties(script.skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME script.passes COMMAND true)
add_test(NAME script.disabled COMMAND true)
set_tests_properties(script.disabled PROPERTIES DISABLED ON)
CMAKE
cat >"$work/project/skips.cpp" <<'CPP'
#include <gtest/gtest.h>
TEST(Root, BecomesAnotherUser) { GTEST_SKIP() << "needs root to become another user"; }
TEST(Root, Passes) { SUCCEED(); }
TEST(Root, DeviceNode) { GTEST_SKIP() << "skip: no device node of its own\nsecond line"; }
TEST(Root, Silent) { GTEST_SKIP(); }
CPP
"$cmake" -S "$work/project" -B "$work/build" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
  -DCMAKE_CXX_COMPILER="$cxx" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
(cd "$work/build" && "$ctest" -j4 >"$work/output" 2>&1) || { cat "$work/output"; exit 1; }

. "$source/scripts/summary"
fail=0
expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n--- expected:\n%s\n--- got:\n%s\n' "$1" "$3" "$2"
    fail=1
  fi
}
expect counts "$(stickpose_ctest_counts "$work/output" | sed 's/tests [0-9.]* s$/tests T s/')" \
  "2 of 6 tests passed, 4 skipped, 1 disabled, tests T s"
expect skipped "$(stickpose_ctest_skipped "$work/output" "$work/build/Testing/Temporary/LastTest.log" | sort)" \
  "Root.BecomesAnotherUser: needs root to become another user
Root.DeviceNode: skip: no device node of its own
Root.Silent: skipped
script.disabled: disabled
script.skips: not tried: / is not a mount point"
[ "$fail" -eq 0 ] || cat "$work/output"
exit $fail
