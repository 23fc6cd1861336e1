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

# The desktop program: window "main" with the page. It needs a display.
run: build
	$(BUILD)/quillmere

# The page's lint (with its folder boundaries) and unit tests first, then the
# page in headless Chromium on the bridge's double and the simulated analytics
# relay, then every C++ suite (the window suites start their own X server).
test: build
	cd web && npx eslint --max-warnings 0 .
	cd web && npx vitest run
	cd web && npx vitest run --config vitest.e2e.config.ts
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	./bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
