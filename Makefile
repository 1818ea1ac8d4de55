# The two commands of the project: `make play` and `make test`.
# Everything else here serves them. CMake presets do the real work.

JOBS ?= $(shell nproc)

.PHONY: all deps build play test unit fuzz bench asan tsan package mainnet format clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# Builds everything and starts the game.
play: build
	@scripts/play.sh

# Installs dependencies, builds everything and the Debian package, runs every
# test (the package's among them), a few seconds of each fuzz target, and the
# mainnet profile's check.
test: build
	@cmake --build --preset default --target package
	@ctest --preset default
	@$(MAKE) --no-print-directory fuzz
	@scripts/check-mainnet.sh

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

# The Debian package of the programs, build/wyrmstrike_<version>_<arch>.deb,
# and its test: unpacked into a scratch root and checked.
package: build
	@cmake --build --preset default --target package
	@ctest --preset default -L package

# The mainnet profile configured with example operator values and its
# configuration compiled and tested (the only code that differs by profile).
mainnet: deps
	@scripts/check-mainnet.sh

# The unit, integration and window tests again under ThreadSanitizer (clang),
# with the programs they start; fails on any race report, also from a program
# the tests ran (reports are collected in build-tsan/tsan/).
tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	@rm -rf build-tsan/tsan && mkdir -p build-tsan/tsan
	@ctest --preset tsan; rc=$$?; scripts/tsan-reports.sh build-tsan/tsan || rc=1; exit $$rc

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan build-tsan build-mainnet
