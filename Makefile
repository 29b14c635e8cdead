# make run   installs what is missing, builds ZelkClient in the release
#            configuration (the program and its run folder, nothing else) and
#            starts it from its run directory (build/release/zelk/run, with
#            the piece tile sheet and the font) on the user's display.
# make debug-client  builds ZelkClientDebug and its run folder alone
#            (build/debug/zelk/run), with the sanitizers of the debug tree.
# make test  installs what is missing, builds both configurations and runs
#            every test (the display tests under Xvfb) in each, then runs the
#            tests that need no display once more under ThreadSanitizer.
#            On a slower machine VORPA_TEST_TIME_SCALE (a whole number, 1 by
#            default; in the environment or on the command line) lengthens
#            every time limit of the tests by that factor: the trees are
#            configured with it, again whenever it changed.
# make bench builds the release configuration and runs every benchmark, all
#            on one Xvfb of their own (scripts/bench.sh), never on the
#            user's display; among them ZelkClient against
#            the same work done with Allegro 5 alone (start-up, idle CPU per
#            frame, click to frame, peak memory).
# make soak  builds the release configuration and drives ZelkClient under
#            Xvfb with 10,000 synthetic mouse events and 500 moves, printing
#            its resident memory, then wires events at random for
#            EVENT_STRESS_SECONDS (300); not part of `make test`.
# make fuzz  installs clang's libFuzzer, builds the fuzz targets of the
#            readers (build/fuzz) and runs each for FUZZ_SECONDS (30), an
#            input that runs past FUZZ_TIMEOUT (10) counting as found; not
#            part of `make test`; FUZZ_TARGETS names the targets to run.
#            Each keeps what it found in build/fuzz/corpus/<target>, so later
#            runs go on from there.

# Jobs of every build and ctest run: all the cores unless JOBS says less.
JOBS  ?= $(shell nproc)
BUILD ?= build

DEBUG_DIR   := $(BUILD)/debug
RELEASE_DIR := $(BUILD)/release
TSAN_DIR    := $(BUILD)/tsan
FUZZ_DIR    := $(BUILD)/fuzz

FUZZ_SECONDS ?= 30
# The game-record target writes files for every input: in memory when it can.
FUZZ_TMPDIR  ?= $(if $(wildcard /dev/shm),/dev/shm,/tmp)
FUZZ_TARGETS ?= record color path textfile input_names folder zip sevenzip_header
# An input that takes longer is kept as a hang.
FUZZ_TIMEOUT ?= 10

VORPA_TEST_TIME_SCALE ?= 1
TIME_SCALE_STAMP := $(BUILD)/time-scale

.PHONY: run client debug-client test deps build debug release tsan check-sanitizers bench soak fuzz fuzz-deps clean FORCE

deps:
	@./scripts/install-deps.sh

# The factor the trees that test were last configured with: rewritten only
# when it changes, so that only then are they configured again.
$(TIME_SCALE_STAMP): FORCE
	@mkdir -p $(@D)
	@echo '$(VORPA_TEST_TIME_SCALE)' | cmp -s - $@ || echo '$(VORPA_TEST_TIME_SCALE)' >$@

# cmake need not rewrite a cache that did not change: the touch marks the
# tree as configured with the factor of now.
$(DEBUG_DIR)/CMakeCache.txt: $(TIME_SCALE_STAMP) | deps
	cmake -S . -B $(DEBUG_DIR) -DCMAKE_BUILD_TYPE=Debug -DVORPA_SANITIZE=address -DVORPA_TEST_TIME_SCALE=$(VORPA_TEST_TIME_SCALE)
	@touch $@

$(RELEASE_DIR)/CMakeCache.txt: $(TIME_SCALE_STAMP) | deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DVORPA_TEST_TIME_SCALE=$(VORPA_TEST_TIME_SCALE)
	@touch $@

$(TSAN_DIR)/CMakeCache.txt: $(TIME_SCALE_STAMP) | deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DVORPA_SANITIZE=thread -DVORPA_TEST_TIME_SCALE=$(VORPA_TEST_TIME_SCALE)
	@touch $@

debug: deps $(DEBUG_DIR)/CMakeCache.txt
	cmake --build $(DEBUG_DIR) -j $(JOBS)

release: deps $(RELEASE_DIR)/CMakeCache.txt
	cmake --build $(RELEASE_DIR) -j $(JOBS)

tsan: deps $(TSAN_DIR)/CMakeCache.txt
	cmake --build $(TSAN_DIR) -j $(JOBS)

build: debug release

test: build
	ctest --test-dir $(DEBUG_DIR) --output-on-failure -j $(JOBS)
	ctest --test-dir $(RELEASE_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) check-sanitizers

# Mesa's drivers are not built for ThreadSanitizer: the display tests stay out.
check-sanitizers: tsan
	ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -LE display

# The display is checked first: without one there is nothing to start.
run:
	@if [ -z "$$DISPLAY" ]; then echo "make run needs a display: DISPLAY is not set." >&2; exit 1; fi
	@$(MAKE) --no-print-directory client
	cd $(RELEASE_DIR)/zelk/run && exec ../ZelkClient

# The program and its run folder alone: a player waits for nothing else.
client: deps $(RELEASE_DIR)/CMakeCache.txt
	cmake --build $(RELEASE_DIR) --target ZelkClient -j $(JOBS)

# The debug program and its run folder alone, without the tests and
# benchmarks of the debug tree.
debug-client: deps $(DEBUG_DIR)/CMakeCache.txt
	cmake --build $(DEBUG_DIR) --target ZelkClient -j $(JOBS)

# Every benchmark on an X server of its own: some send input through XTEST.
bench: release
	./scripts/bench.sh $(RELEASE_DIR)/benchmarks

EVENT_STRESS_SECONDS ?= 300

soak: release
	./scripts/own-xvfb.sh $(RELEASE_DIR)/benchmarks/zelk_client_soak
	VORPA_EVENT_STRESS_SECONDS=$(EVENT_STRESS_SECONDS) $(RELEASE_DIR)/tests/vorpa/vorpa_event_stress_test

fuzz-deps:
	@./scripts/install-deps.sh fuzz

# Release: a refused input raises a VorpaException, which the targets catch,
# where the debug configuration would end the program.
$(FUZZ_DIR)/CMakeCache.txt: | fuzz-deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DVORPA_SANITIZE=fuzzer -DVORPA_BUILD_TESTS=OFF -DVORPA_BUILD_FUZZ=ON

fuzz: fuzz-deps $(FUZZ_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  echo "== $$t: $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/findings/$$t || exit 1; \
	  TMPDIR=$(FUZZ_TMPDIR) $(FUZZ_DIR)/fuzz/$${t}_fuzz \
	    -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/findings/$$t/ \
	    $(FUZZ_DIR)/corpus/$$t fuzz/seeds/$$t || exit 1; \
	done

clean:
	rm -rf $(BUILD)
