# Wildkin. `make play` builds the game alone and opens it, `make test` runs every test, `make bench`
# the benchmarks, `make package` makes the Debian package.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps deps-dev configure dev-configure build game play test bench package package-check clean format format-check fixtures world sanitize fuzz fuzz-build fuzz-smoke content content-check autoplay art art-check

all: build

# What building and playing need; deps-dev adds what tests, sanitizers, fuzzing, formatting,
# benchmarks and packaging need.
deps:
	@bash scripts/deps.sh

deps-dev:
	@bash scripts/deps.sh --dev

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

# A build folder configured before the development packages were there has no tests or
# benchmarks: it looks for them again.
dev-configure: deps-dev $(BUILD)/build.ninja
	@[ -f $(BUILD)/tests/CTestTestfile.cmake ] && [ -d $(BUILD)/bench ] || cmake $(BUILD) > /dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program alone (and what it links), without the tests and benchmarks, and the files
# cmake --install adds to it (the manual page, the changelog).
game: configure
	cmake --build $(BUILD) -j $(JOBS) --target wildkin wildkin-manual wildkin-changelog

play: game
	./$(BUILD)/wildkin

test: dev-configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) --timeout 300

bench: dev-configure
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" --benchmark_min_time=0.2 || exit 1; done

# The bot through the whole quest chain and the first daily mission, one fresh data folder a seed.
SEEDS ?= 1 2 3 4 5
autoplay: game
	@scripts/autoplay.sh $(BUILD) "$(SEEDS)"

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0

sanitize: deps-dev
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

fuzz-build: deps-dev
	@[ -f $(FUZZ_BUILD)/build.ninja ] || cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DWILDKIN_SANITIZE=ON -DWILDKIN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ_BUILD)

fuzz-smoke: fuzz-build
	FUZZ_RUNS=5000 FUZZ_SECONDS=30 bash fuzz/run.sh $(FUZZ_BUILD)

# Generated content: every file a script writes, from the script alone (the list is in the order to
# run them). `make content` writes them all, `make content-check` only compares them with what is
# committed (CI). A generated file is never edited or merged: run its script.
GENERATORS = tools/gen_frontend.py tools/make_care_sprites.py tools/make_gauge_textures.py tools/make_house_ads.py \
	scripts/make_promo_images.py tools/make_sounds.py tools/make_animals.py tools/make_combat_fixture.py \
	tools/make_render_stress.py tools/level_ui.py tools/make_field_guide.py tools/make_world.py tools/make_jungle.py tools/make_care_race_fixtures.py \
	tools/make_icons.py tools/make_model_gallery.py

content:
	@for g in $(GENERATORS); do echo "python3 $$g"; python3 $$g || exit 1; done

content-check:
	@status=0; for g in $(GENERATORS); do python3 $$g --check || status=1; done; exit $$status

# The models (content/models/*.glb) from tools/art, with Blender run headless; its own deps.
art:
	@bash scripts/deps-art.sh
	@bash scripts/art.sh

art-check:
	@bash scripts/deps-art.sh
	@bash scripts/art.sh --check

clean:
	rm -rf $(BUILD)

# The Debian package wildkin_<version>_<arch>.deb (and wildkin-dbgsym_<version>_<arch>.ddeb) in
# the build folder; package-check installs it into a temporary root, runs it there and asks lintian.
package: dev-configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

package-check: package
	bash scripts/check_package.sh $(BUILD)

# The quest, care and race test levels, and the level "GamePlay" (the open world) with its terrain.
fixtures:
	python3 tools/make_care_race_fixtures.py

world:
	python3 tools/make_world.py

# Layout follows .clang-format; CI refuses a tree that does not.
FORMAT_FILES = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h')

format:
	@clang-format -i $(FORMAT_FILES)

format-check: deps-dev
	@clang-format --dry-run --Werror $(FORMAT_FILES)
