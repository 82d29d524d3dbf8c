# Front door for the usual tasks; the build itself is CMake with presets.
.PHONY: all deps build run test bench install clean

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

# Every test: the sanitizer build first, then the normal build, whose summary
# closes the run.
test: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan
	cmake --preset default
	cmake --build --preset default
	ctest --preset default

bench: build
	./build/bench/keylark_bench
	@if [ -x ./build/bench/pty_bench ]; then ./build/bench/pty_bench; fi

install: build
	cmake --install build --prefix "$(PREFIX)"

clean:
	rm -rf build build-asan
