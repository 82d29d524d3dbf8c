# Front door for the usual tasks; the build itself is CMake with presets.
.PHONY: format all deps deps-run deps-package build build-run run check tidy test fuzz bench install package docs clean

PREFIX ?= /usr/local

all: build

# What each task needs installed (scripts/install-deps.sh): the program alone,
# the program and its package, or everything the tests use.
deps-run:
	@scripts/install-deps.sh run
deps-package:
	@scripts/install-deps.sh package
deps:
	@scripts/install-deps.sh test

# Everything: the program, its tests and benchmarks (build/).
build: deps
	cmake --preset default
	cmake --build --preset default

# The program alone (build-run/), without tests or benchmarks.
build-run: deps-run
	cmake --preset run
	cmake --build --preset run

# Starts keylark in this terminal at the lesson of the course where you
# stand (lesson 1 at first): keylark --next.
run: build-run
	./build-run/bin/keylark --next

# The inner loop: the normal build (build/) and its unit tests, the tests
# labelled unit (ctest -L unit); a few seconds on a built tree.
check: deps
	cmake --preset default
	cmake --build --preset default
	ctest --preset unit

# Every test: the sanitizer build first (all but the package test), then the
# fuzz targets as tests, each for a short while from its seeds (FUZZ_SECONDS
# each, 30 by default), then the normal build: the Debian package is made and
# checked (lintian, the manual page, a second build that must give the same
# bytes, the unpacked program started once), and the normal build's tests
# close the run, the package test among them against the package just
# checked.
test: deps
	scripts/check-format.sh
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan
	cmake --preset fuzz -DKEYLARK_FUZZ_SECONDS="$(or $(FUZZ_SECONDS),30)"
	cmake --build --preset fuzz
	ctest --preset fuzz
	cmake --preset default
	cmake --build --preset default
	scripts/check-package.sh build
	KEYLARK_PACKAGE_ROOT="$(CURDIR)/build/package/root" ctest --preset default

# Each fuzz target for FUZZ_SECONDS (300 by default), all at once; logs and
# the inputs of any failure are kept in build-fuzz/fuzz-runs.
fuzz: deps
	cmake --preset fuzz -DKEYLARK_FUZZ_SECONDS="$(or $(FUZZ_SECONDS),300)"
	cmake --build --preset fuzz
	ctest --preset fuzz

# The micro-benchmarks, then the real binary in a pseudo-terminal; then the
# same without its tone output, so that what the sound library costs stands
# apart (build-nosound: the terminal bell only).
bench: build
	./build/bench/keylark_bench
	./build/bench/pty_bench
	cmake -S . -B build-nosound -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DKEYLARK_SOUND=OFF -DKEYLARK_TESTS=OFF -DKEYLARK_BENCH=OFF >/dev/null
	cmake --build build-nosound --target keylark
	./build/bench/pty_bench --runs 3 --binary build-nosound/bin/keylark \
	      --json build/bench/pty_bench_nosound.json

# Installs under PREFIX; a DESTDIR is put in front of every path, for staged
# installs: make install DESTDIR=/tmp/stage PREFIX=/usr
install: build-run
	DESTDIR="$(DESTDIR)" cmake --install build-run --prefix "$(PREFIX)"

# The Debian package in build/package, from its own build (build-package/):
# Debian's build flags, the shared C++ runtime, the program stripped.
package: deps-package
	cmake --preset package
	cmake --build --preset package
	cpack --preset package

# Redraws docs/screen.svg and docs/screen.txt from the program's own screen,
# and docs/stats.txt and the report's other pictures from its progress report.
docs: build
	./build/docs/write_screen_picture .
	./build/docs/write_stats_picture .

# clang-tidy over every source the normal build compiles (build/
# compile_commands.json), all at once; .clang-tidy names the checks, and any
# finding fails. Not part of make test.
tidy: deps
	cmake --preset default
	run-clang-tidy -quiet -p build

# Lays every C++ source out as .clang-format says (make test checks it).
format:
	scripts/check-format.sh --fix

clean:
	rm -rf build build-asan build-fuzz build-nosound build-run build-package
