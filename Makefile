# Gallop: the two commands that matter are `make play` and `make test`.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 300
KILLS ?= 1000
RACES ?= 1000

.PHONY: deps deps-game build play test bench clang fuzz crash-trial soak tsan clean

deps:
	@scripts/install-deps

deps-game:
	@scripts/install-deps --game

# The configure step finds GoogleTest and Google Benchmark when they are there (make test
# installs them) and builds the game alone when they are not, so `make play` needs only what
# the game needs. `make build` configures again, so newly installed libraries are found.
build: deps
	cmake --preset $(PRESET)
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: deps-game
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake --preset $(PRESET)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target gallop
	$(BUILD_DIR)/gallop $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The same build and tests with clang (its own folder, build/clang).
clang: deps
	@test -f build/clang/CMakeCache.txt || cmake --preset clang
	cmake --build build/clang -j $(JOBS)
	cd build/clang && ctest --output-on-failure -j $(JOBS)

bench: build
	scripts/run-bench $(BUILD_DIR)

# libFuzzer on the prefs and settings parsers and the text field, FUZZ_SECONDS each.
fuzz: deps
	@test -f build/fuzz/CMakeCache.txt || cmake --preset fuzz
	cmake --build build/fuzz -j $(JOBS) --target prefs_fuzz settings_fuzz text_field_fuzz
	scripts/run-fuzz build/fuzz $(FUZZ_SECONDS)

# KILLS SIGKILLs of saving races; every store left behind is checked.
crash-trial: build
	scripts/crash-trial $(KILLS) $(BUILD_DIR)

# RACES races in one process under ASan and UBSan; peak memory after race 10 and the last.
soak: deps
	@test -f build/asan/CMakeCache.txt || cmake --preset asan -DBUILD_TESTING=OFF
	cmake --build build/asan -j $(JOBS) --target gallop
	scripts/soak $(RACES) build/asan

# ThreadSanitizer: the advert tests and a headless race with the offline service's thread.
tsan: deps
	@test -f build/tsan/CMakeCache.txt || cmake --preset tsan
	cmake --build build/tsan -j $(JOBS) --target engine_tests gallop
	scripts/tsan build/tsan

clean:
	rm -rf build
