# Two entry points: `make run` builds (release) and runs the program here,
# `make test` builds and runs every test.
BUILD ?= build
RUN_BUILD ?= build-run
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test program sanitize bench clean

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

sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTUMBRIL_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTUMBRIL_BENCH=ON
	cmake --build build-bench -j $(JOBS)

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-sanitize build-bench build-fuzz
