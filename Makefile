# Entry points; the build itself is CMake's.
.PHONY: check build bench clean

check:
	scripts/check.sh

build:
	scripts/setup.sh
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $$(nproc)

bench: build
	for b in build/release/bench/*_bench; do $$b; done

clean:
	rm -rf build
