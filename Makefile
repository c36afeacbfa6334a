# Two entry points: `make run` builds (release) and runs the program here,
# `make test` builds and runs every test. Each first installs the Debian packages it needs that
# are missing (tools/deps.sh program, test), and stops there when they cannot be installed.
# Most targets are a workflow of CMakePresets.json (`make test` is the steps of
# `cmake --workflow --preset release`); `run`, `install`, `deps`, `clean` and the two cross
# targets are not. The builds use Ninja, $(JOBS) compilations at a time, and the tests run
# $(JOBS) at a time.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)

# The steps of the workflow $(1), configure, build and test, the tests $(JOBS) at a time: the
# test presets run 4 at a time, for a plain `cmake --workflow` on any machine.
workflow = cmake --preset $(1) && cmake --build --preset $(1) && ctest --preset $(1) -j $(JOBS)

PREFIX ?= /usr/local

# The build folders are the presets' (CMakePresets.json); $(call folder,PRESET) is one of them,
# $(call folder) every one.
folder = $(shell cmake -DPRESET=$(1) -P cmake/preset_folders.cmake)

.PHONY: run test program install uninstall package debug sanitize tsan fuzz bench cross-aarch64 \
        same-bytes deps program-deps test-deps format clean

# What the program's build lacks, and what the tests lack besides: installed before any build,
# as prerequisites, so that no recipe that reads the build folders runs before them.
program-deps:
	@bash tools/deps.sh program
test-deps:
	@bash tools/deps.sh test

# The program alone (and the files of its package), without the tests, so that running it
# needs nothing but cmake, ninja and a compiler. Standard output belongs to the program: the
# first build shows its progress on standard error, between a line before and one after; a
# later one, which at most rebuilds what changed, says nothing unless it fails.
program: program-deps
	@if [ -x $(call folder,program)/tumbrilcoxast ]; then \
	  log=$$(cmake --workflow --preset program 2>&1) || { printf '%s\n' "$$log" >&2; exit 1; }; \
	else \
	  echo "tumbrilcoxast: building the program in $(call folder,program)/ (once)..." >&2; \
	  cmake --workflow --preset program >&2 && \
	  echo "tumbrilcoxast: built; the program starts." >&2; \
	fi

run: program
	@./$(call folder,program)/tumbrilcoxast

test: test-deps
	$(call workflow,release)

# The program, stripped, its manual page and the package's documents under $(PREFIX) (and
# $(DESTDIR), when set). Each destination has a record in build-run/installs/ of the files
# written and the folders made, which uninstall (the same PREFIX and DESTDIR given again)
# removes: the folders once empty, never one that was there before.
install: program
	cmake -DBUILD=$(call folder,program) -DPREFIX="$(PREFIX)" -DSTRIP=ON -P cmake/install.cmake

uninstall:
	cmake -DBUILD=$(call folder,program) -DPREFIX="$(PREFIX)" -P cmake/uninstall.cmake

# The Debian package, build-run/tumbrilcoxast_<version>_<arch>.deb, the same bytes whatever the
# umask: the package's folders are 0755 by the build's own setting, and cpack gives the ar
# members of the package the modes that the umask leaves its files, so it runs under 022.
package:
	umask 022 && cmake --workflow --preset package

debug: test-deps
	$(call workflow,debug)

# Every test again with the program and the tests built under AddressSanitizer and
# UndefinedBehaviorSanitizer; the first report ends the process that makes it, with status 99
# (no failure number of the program), and fails the test.
sanitize: test-deps
	$(call workflow,sanitize)

# The tests of the threads under ThreadSanitizer, in a build of their own: it cannot share
# one with AddressSanitizer.
tsan: test-deps
	$(call workflow,tsan)

# The fuzz targets, built with clang, then each run for FUZZ_SECONDS seconds from its corpus
# (see tests/README.md, Fuzzing; FUZZ_SECONDS=0 only builds them).
FUZZ_SECONDS ?= 20
fuzz:
	cmake --workflow --preset fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) sh fuzz/run.sh

bench:
	cmake --workflow --preset bench

# The program and every test built for aarch64 and run under user-mode emulation (see
# tests/cross/aarch64.sh for what runs where aarch64 programs cannot start).
cross-aarch64:
	JOBS=$(JOBS) sh tests/cross/aarch64.sh

# Whole runs of the program, byte for byte the same on x86-64, aarch64 and big-endian s390x.
same-bytes:
	sh tests/cross/same_bytes.sh

# The Debian packages that the builds, the tests and CI need, those missing only (as root).
deps:
	bash tools/deps.sh all

# Every C++ source formatted in the style of .clang-format (clang-format 14).
format:
	bash tools/format.sh

# Every build folder; a folder made by another generator must go before the presets reuse it.
clean:
	rm -rf $(call folder)
