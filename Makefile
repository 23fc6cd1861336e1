# Every entry point of the project. `make run` and `make test` are the README's
# quick start; both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench deps build program test-cpp test-web clean demo package package-test stress

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

# Only what the window needs: the program with the page compiled in, not the
# test programs and benchmarks (`build` and `make test` build those too).
program: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS) --target quillmere

# The desktop program: window "main" with the page. It needs a display.
run: program
	$(BUILD)/quillmere

# The page's lint (with its folder boundaries) and unit tests first, then the
# page in headless Chromium on the bridge's double and the simulated analytics
# relay, then every C++ suite (the window suites start their own X server);
# last the Debian package, installed and removed again.
test: build
	cd web && npx eslint --max-warnings 0 .
	cd web && npx vitest run
	cd web && npx vitest run --config vitest.e2e.config.ts
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) package-test

# The whole product on simulated peers (League client, relays, static data,
# update host, analytics): a scripted session plays on a loop until the window
# is closed. Needs a display. OFFER_UPDATE=0.3.1: the update host offers that
# release (installing it replaces a copy of the program in the demo's folder).
demo: program
	python3 tools/peersim/launch.py tools/peersim/demo/session.json --program $(BUILD)/quillmere --quiet \
	  $(if $(OFFER_UPDATE),--offer-update $(OFFER_UPDATE))

# $(BUILD)/quillmere_<version>_amd64.deb, holding the packaged program: the
# window host compiled without the development switch, linked with the
# tree's other layers, stripped.
package: build
	cmake --build $(BUILD) -j $(JOBS) --target quillmere_packaged qm_icons
	cd $(BUILD) && cpack -G DEB

# Installs the package with apt-get, starts the installed program under Xvfb,
# sees its window, removes the package (needs root or sudo).
package-test: package
	tests/package/install_test.sh $(BUILD)

# Not part of test: the browser suite and ctest, ROUNDS times on two pinned
# CPUs with two busy loops beside them; prints each test's passes and failures.
ROUNDS ?= 10
stress: build
	tests/stress/run --build $(BUILD) --rounds $(ROUNDS)

bench: build
	./bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
