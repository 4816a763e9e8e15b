# Two entry points: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
# -O1 keeps a fresh build on two cores short; benchmarks that want more can set OPT_FLAGS.
OPT_FLAGS ?= -O1
JOBS ?= $(shell nproc)

# Checks with folders of their own, so `build/` is never reconfigured by them. The sanitizer tests and the fuzzers
# share one clang build, with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage instrumentation,
# so the core is compiled once for both.
ASAN_DIR ?= build-asan
FUZZ_DIR ?= $(ASAN_DIR)
CLANG_DIR ?= build-clang
FUZZ_SECONDS ?= 30
FORMAT_FILES = find src tests tools bench fuzz -name '*.cpp' -o -name '*.h'
# Sanitizer reports stop the test with its stack; the leak check runs at exit.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:strict_init_order=1:check_initialization_order=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The compiler is named on the command line, not through CXX, so a folder first configured with another one is
# configured again from scratch instead of failing.
sanitized_configure = cmake -S . -B $(1) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DRIGWELL_SANITIZE=ON -DRIGWELL_FUZZ=ON >/dev/null

.PHONY: run test deps build clean test-asan fuzz build-clang format format-check

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_FLAGS_RELEASE="$(OPT_FLAGS) -DNDEBUG" >/dev/null
	@cmake --build $(BUILD_DIR) -- -j$(JOBS)

run: build
	./$(BUILD_DIR)/src/app/rigwell

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# Unit and integration tests under AddressSanitizer + UndefinedBehaviorSanitizer (leaks included).
test-asan: deps
	@$(call sanitized_configure,$(ASAN_DIR))
	@cmake --build $(ASAN_DIR) --target tests_unit tests_integration -- -j$(JOBS)
	cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j$(JOBS) -L '^(unit|integration)$$'

# libFuzzer targets, each run for FUZZ_SECONDS; a crash fails. After test-asan only the targets themselves build.
fuzz: deps
	@$(call sanitized_configure,$(FUZZ_DIR))
	@cmake --build $(FUZZ_DIR) --target fuzz_all -- -j$(JOBS)
	@bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Everything built with clang instead of gcc.
build-clang: deps
	@CXX=clang++ cmake -S . -B $(CLANG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DCMAKE_CXX_FLAGS_RELEASE="$(OPT_FLAGS) -DNDEBUG" >/dev/null
	@cmake --build $(CLANG_DIR) -- -j$(JOBS)

format: deps
	@$(FORMAT_FILES) | xargs -r clang-format -i

format-check: deps
	@bad=$$($(FORMAT_FILES) | xargs -r clang-format --dry-run 2>&1 | sed -n 's/:[0-9]*:[0-9]*: warning: code should be clang-formatted.*//p' | sort -u); \
	if [ -n "$$bad" ]; then printf 'Not formatted (make format fixes them):\n%s\n' "$$bad"; exit 1; fi

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(CLANG_DIR)
