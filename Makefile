# Wildkin. `make play` opens the game, `make test` runs every test, `make bench` the benchmarks.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build play test bench clean format format-check fixtures fixtures-check world world-check sanitize fuzz fuzz-build fuzz-smoke content autoplay art art-check

all: build

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/wildkin

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" --benchmark_min_time=0.2 || exit 1; done

# The bot through the whole quest chain and the first daily mission, one fresh data folder a seed.
SEEDS ?= 1 2 3 4 5
autoplay: build
	@scripts/autoplay.sh $(BUILD) "$(SEEDS)"

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0

sanitize: deps
	@[ -f $(SANITIZE_BUILD)/build.ninja ] || cmake -S . -B $(SANITIZE_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DWILDKIN_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900 -E '^WindowTest\.'
	@# Mesa's software GL driver is unloaded before exit, so its few allocations cannot be told
	@# apart from ours: the windowed runs are checked for everything but leaks.
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0 \
		ctest --output-on-failure -j $(JOBS) --timeout 900 -R '^WindowTest\.'

# libFuzzer harnesses (fuzz/) built with clang under the same sanitizers; see fuzz/run.sh.
# make fuzz runs a million inputs per harness (FUZZ_RUNS, FUZZ_SECONDS, FUZZ_JOBS to change);
# make fuzz-smoke is the short pass CI runs.
FUZZ_BUILD ?= build-fuzz

fuzz-build: deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DWILDKIN_SANITIZE=ON -DWILDKIN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ_BUILD)

fuzz-smoke: fuzz-build
	FUZZ_RUNS=5000 FUZZ_SECONDS=30 bash fuzz/run.sh $(FUZZ_BUILD)

# Generated content (menus, loading screen, selection scenes, textures); the level is `make world`.
content:
	python3 tools/gen_frontend.py
	python3 tools/make_care_sprites.py

# The models (content/models/*.glb) from tools/art, with Blender run headless; its own deps.
art:
	@bash scripts/deps-art.sh
	@bash scripts/art.sh

art-check:
	@bash scripts/deps-art.sh
	@bash scripts/art.sh --check

clean:
	rm -rf $(BUILD)

# The care and race fixture levels are built from the quest fixture level.
fixtures:
	python3 tools/make_care_race_fixtures.py

fixtures-check:
	python3 tools/make_care_race_fixtures.py --check

# The level "GamePlay" (the open world) and its terrain, built around the quest fixture's interface.
world:
	python3 tools/make_world.py

world-check:
	python3 tools/make_world.py --check

# Layout follows .clang-format; CI refuses a tree that does not.
FORMAT_FILES = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h')

format:
	@clang-format -i $(FORMAT_FILES)

format-check: deps
	@clang-format --dry-run --Werror $(FORMAT_FILES)
