# Two entry points: `make run` builds (release) and runs the program here,
# `make test` builds and runs every test.
BUILD ?= build
RUN_BUILD ?= build-run
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test program sanitize fuzz bench clean

# The program alone, without the tests, so that running it needs nothing but a compiler.
program:
	@cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=Release -DTUMBRIL_TESTS=OFF >/dev/null
	@cmake --build $(RUN_BUILD) -j $(JOBS) --target tumbrilcoxast >/dev/null

run: program
	@./$(RUN_BUILD)/tumbrilcoxast

test:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every test again with the program and the tests built under AddressSanitizer and
# UndefinedBehaviorSanitizer; the first report ends the process that makes it, with status 99
# (no failure number of the program), and fails the test.
SANITIZER_OPTIONS = halt_on_error=1:exitcode=99:print_stacktrace=1
sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTUMBRIL_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && \
	  ASAN_OPTIONS=$(SANITIZER_OPTIONS):detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1 \
	  UBSAN_OPTIONS=$(SANITIZER_OPTIONS) \
	  ctest --output-on-failure -j $(JOBS)

# The two fuzz targets, built with clang (see README, Fuzzing).
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DTUMBRIL_FUZZ=ON -DTUMBRIL_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTUMBRIL_BENCH=ON
	cmake --build build-bench -j $(JOBS)

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-sanitize build-bench build-fuzz
