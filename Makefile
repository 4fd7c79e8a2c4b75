# make run   installs what is missing, builds the client (Release, in build/release) and runs it
#            on the bundled content.
# make test  installs what is missing, builds everything twice and runs every test in both: the
#            Release build that make run ships (build/release) and a Debug build with sanitizers
#            (build/test); the benchmarks are compiled and linked in both but not run.
# make bench builds the optimised benchmarks and runs them.
# make fuzz  builds the fuzz programs with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
#            and runs each for FUZZ_SECONDS (default 60); FUZZ=name runs only tessel_fuzz_<name>.
# make tsan  builds the tests with ThreadSanitizer in build/tsan and runs them; TSAN_TARGET=<program>
#            builds only that test program, TSAN_TESTS=<regex> runs only the matching tests
#            (for example TSAN_TARGET=characters_tests TSAN_TESTS=AnimationRecordAsync).
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
FUZZ_DIR := build/fuzz
TSAN_DIR := build/tsan
TSAN_TARGET ?=
TSAN_TESTS ?=
FUZZ_SECONDS ?= 60
FUZZ ?=
RUN_ARGS ?= --server local --seconds 60

.PHONY: deps run test bench fuzz tsan clean format

deps:
	bash scripts/install-deps.sh

# One Release folder holds the client that make run starts and the tests that check it.
RELEASE_FLAGS := -DCMAKE_BUILD_TYPE=Release -DTESSEL_BUILD_TESTS=ON -DTESSEL_BUILD_BENCH=ON
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DTESSEL_SANITIZE=ON -DTESSEL_BUILD_TESTS=ON -DTESSEL_BUILD_BENCH=ON

$(RELEASE_DIR)/build.ninja: | deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja $(RELEASE_FLAGS)

$(TEST_DIR)/build.ninja: | deps
	cmake -S . -B $(TEST_DIR) -G Ninja $(TEST_FLAGS)

run: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) --target tessel -j $(JOBS)
	$(RELEASE_DIR)/apps/tessel/tessel $(RUN_ARGS)

test: deps $(RELEASE_DIR)/build.ninja $(TEST_DIR)/build.ninja
	cmake -S . -B $(RELEASE_DIR) $(RELEASE_FLAGS) > /dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	ctest --test-dir $(RELEASE_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(TEST_DIR) $(TEST_FLAGS) > /dev/null
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

bench: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) --target tessel_bench -j $(JOBS)
	$(RELEASE_DIR)/bench/tessel_bench $(BENCH_ARGS)

$(FUZZ_DIR)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_FUZZ="-O1 -gline-tables-only" -DTESSEL_FUZZ=ON -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_BENCH=OFF

fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	bash scripts/run-fuzz.sh $(FUZZ_DIR)/fuzz $(FUZZ_SECONDS) $(FUZZ)

$(TSAN_DIR)/build.ninja: | deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSEL_TSAN=ON -DTESSEL_BUILD_TESTS=ON -DTESSEL_BUILD_BENCH=OFF

tsan: deps $(TSAN_DIR)/build.ninja
	cmake --build $(TSAN_DIR) -j $(JOBS) $(if $(TSAN_TARGET),--target $(TSAN_TARGET))
	ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) $(if $(TSAN_TESTS),-R '$(TSAN_TESTS)')

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
