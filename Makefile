# Front door: `make run` and `make test` set everything up on a fresh Debian 12 machine.
JOBS      ?= $(shell nproc)
XVFB      := xvfb-run -a -s "-screen 0 1280x800x24"
CMAKE_GEN := -G Ninja

.PHONY: deps test-deps build run test bench fuzz fuzz-build tsan clean

deps:
	@bash scripts/install-deps.sh

# The packages, and the locale with a decimal comma that some window tests run under.
test-deps:
	@VELUNE_TEST_LOCALE=1 bash scripts/install-deps.sh

build: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELUNE_TESTS=OFF
	cmake --build build/release -j $(JOBS)

# `make run ARGS=path/to/model.obj` opens that model.
run: build
	./build/release/src/velune4 $(ARGS)

# The whole suite, built with AddressSanitizer and UndefinedBehaviorSanitizer, under a virtual X server
# (with the release build of the program for the tests that limit its address space, which the
# sanitizers cannot run under); then the fuzz targets, built with clang as `make fuzz` builds them,
# each replaying its seed files.
test: test-deps build
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNE_SANITIZE=ON \
	  -DVELUNE_PLAIN_PROGRAM=$(CURDIR)/build/release/src/velune4
	cmake --build build/test -j $(JOBS)
	cd build/test && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(XVFB) ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-build
	cd build/fuzz && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

# The threaded code under ThreadSanitizer: the pool, the background release, the bake workers and
# every bake stage, the resampler, model loading, file reading and the texture save.
tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNE_TSAN=ON -DVELUNE_APP=OFF
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/support/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS) \
	  -R 'Worker|BakeStop|Resample|Sumi|Canvas|Thread|DepthMap|ShadowMap|AmbientOcclusion|ShadeCompositing|Projection|TextureBake|SphereBake|PixelHelpers|CornerNormals|ModelLoad|ObjReader|Progress|BackgroundRelease|FileStream|TextureFiles'

bench: deps
	VELUNE_BENCH_TOOLS=1 bash scripts/install-deps.sh
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELUNE_TESTS=OFF -DVELUNE_BENCH=ON -DVELUNE_APP=ON
	cmake --build build/bench -j $(JOBS)
	$(XVFB) bash bench/run-all.sh build/bench

# The libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer).
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELUNE_FUZZ=ON -DVELUNE_TESTS=OFF -DVELUNE_APP=OFF
	cmake --build build/fuzz -j $(JOBS)

# Long runs: every target for FUZZ_SECONDS on its growing corpus.
FUZZ_SECONDS ?= 30
fuzz: fuzz-build
	bash fuzz/run-all.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
