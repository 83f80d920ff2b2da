# Entry points; the build itself is CMake's.
.PHONY: check example build bench fuzz clean

check:
	scripts/check.sh

# velkor on the bundled steady example, in build/example/steady (EXAMPLE=unsteady or field for the others).
EXAMPLE ?= steady
example:
	scripts/example.sh $(EXAMPLE)

build:
	scripts/setup.sh
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $$(nproc)

bench: build
	for b in build/release/bench/*_bench; do $$b; done

# Fuzzing (a tool, not a test): every fuzz/fuzz_<name>.cpp built with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, then run FUZZ_TIME seconds on its seeds (fuzz/seeds/<name>/). Findings are
# written to build/fuzz/fuzz-artifacts/<name>/. One target: make fuzz FUZZ_TARGETS=field_reader
FUZZ_TIME ?= 60
FUZZ_TARGETS ?= $(patsubst fuzz/fuzz_%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))

fuzz:
	scripts/setup.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR_FUZZ=ON \
	  -DVELKOR_TESTS=OFF -DVELKOR_BENCH=OFF
	cmake --build build/fuzz -j 4 --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	for t in $(FUZZ_TARGETS); do fuzz/run.sh build/fuzz $$t $(FUZZ_TIME) || exit 1; done

clean:
	rm -rf build
