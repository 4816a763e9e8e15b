# Two entry points: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
# -O1 keeps a fresh build on two cores short; benchmarks that want more can set OPT_FLAGS.
OPT_FLAGS ?= -O1

.PHONY: run test deps build clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_FLAGS_RELEASE="$(OPT_FLAGS) -DNDEBUG" >/dev/null
	@cmake --build $(BUILD_DIR) -- -j$$(nproc)

run: build
	./$(BUILD_DIR)/src/app/rigwell

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$$(nproc)

clean:
	rm -rf $(BUILD_DIR)
