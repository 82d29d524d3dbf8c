# Front door for the usual tasks; the build itself is CMake with presets.
.PHONY: all deps build run test fuzz bench install package docs clean

PREFIX ?= /usr/local

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

# Starts keylark in this terminal with the bundled lesson (drive d:).
run: build
	./build/bin/keylark

# Every test: the sanitizer build first, then each fuzz target for a short
# while from its seeds (FUZZ_SECONDS each, 30 by default), then the normal
# build, whose summary closes the run.
test: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan
	cmake --preset fuzz
	cmake --build --preset fuzz
	scripts/fuzz.sh $(or $(FUZZ_SECONDS),30)
	cmake --preset default
	cmake --build --preset default
	ctest --preset default

# Each fuzz target for FUZZ_SECONDS (300 by default), all at once; logs and
# the inputs of any failure are kept in build-fuzz/fuzz-runs.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	scripts/fuzz.sh $(or $(FUZZ_SECONDS),300)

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
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

# The Debian package in build/package, unpacked and started once as a check.
package: build
	scripts/check-package.sh build

# Redraws docs/screen.svg and docs/screen.txt from the program's own screen,
# and docs/stats.txt and the report's test pictures from its progress report.
docs: build
	KEYLARK_WRITE_DOCS=1 ./build/bin/keylark_tests --gtest_filter='ScreenPicture.*:*ReportPicture.*'

clean:
	rm -rf build build-asan build-fuzz build-nosound
