# Two entry points: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= Release

.PHONY: run test deps build clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build $(BUILD_DIR) -- -j$$(nproc)

run: build
	./$(BUILD_DIR)/src/app/rigwell

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$$(nproc)

clean:
	rm -rf $(BUILD_DIR)
