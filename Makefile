# Every entry point of the project. `make run` and `make test` are the README's
# quick start; both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench deps build test-cpp test-web clean

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

# Until the desktop window lands this starts the stdio host: one JSON command per line.
run: build
	$(BUILD)/quillmere-headless

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	./bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
