# The two commands of the project: `make play` and `make test`.
# Everything else here serves them. CMake presets do the real work.

JOBS ?= $(shell nproc)

.PHONY: all deps build play test unit fuzz bench asan format clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# Builds everything and starts the game.
play: build
	@scripts/play.sh

# Installs dependencies, builds and runs every test, then a few seconds of
# each fuzz target.
test: build
	@ctest --preset default
	@$(MAKE) --no-print-directory fuzz

# The libFuzzer targets, built under the asan preset (clang), 5 s each.
fuzz: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target fuzz_targets
	@tests/fuzz/run.sh build-asan/bin 5

bench: build
	@scripts/run-benchmarks.sh

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan
