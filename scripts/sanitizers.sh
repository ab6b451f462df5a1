# The sanitizers' options for every run of a sanitized build (scripts/test.sh,
# scripts/fuzz.sh), sourced: a leak fails the run, except the ones
# scripts/lsan.supp names; a sanitizer's first report stops the program with
# its stack; ThreadSanitizer leaves the races of fontconfig and pango, which
# are not built with it, to scripts/tsan.supp. An option already set in the
# environment is kept.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:suppressions=$PWD/scripts/tsan.supp}"
