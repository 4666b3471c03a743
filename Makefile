# Front door. `make run` and `make test` install what is missing first.
BUILD_DIR  ?= build
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)
# Desktop sessions run side by side: each has its own X server or compositor,
# window manager and program, and more of them at once than this starve the
# window managers, whose late answers the tests would take for faults.
DESKTOP_JOBS ?= 4
CMAKE_ARGS ?=
# Optimised, with assertions left on: the checked arithmetic must hold at -O2.
# The hardening flags come from CMakeLists.txt (dpkg-buildflags).
CXXFLAGS_RELEASE = -O2 -UNDEBUG
# No "Entering directory" lines from the make that cmake --build runs.
MAKEFLAGS += --no-print-directory

.PHONY: all deps build run test test-desktop bench fuzz package install clean \
  windows windows-package test-windows test-windows-desktop

all: build

deps:
	@./scripts/install-deps

# The build is configured afresh whenever its arguments differ from the last
# configure's (a `make build CMAKE_ARGS=...` after an earlier build, too).
CONFIGURE_ARGS = -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
  -DCMAKE_CXX_FLAGS_RELEASE="$(CXXFLAGS_RELEASE)" $(CMAKE_ARGS)
.PHONY: FORCE
$(BUILD_DIR)/configure-args: FORCE
	@mkdir -p $(BUILD_DIR)
	@echo '$(CONFIGURE_ARGS)' | cmp -s - $@ || echo '$(CONFIGURE_ARGS)' >$@

$(BUILD_DIR)/CMakeCache.txt: $(BUILD_DIR)/configure-args
	cmake --fresh -S . -B $(BUILD_DIR) $(CONFIGURE_ARGS)

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program; the tests are built by `make test` and `make build`.
run: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target korvane
	./$(BUILD_DIR)/korvane

test: deps build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE 'soak|desktop'

# The desktop tier: the real program under Xvfb with openbox (at 96, 120, 144
# and 192 PPI, and over the accessibility bus), with xfwm4 and fluxbox, on
# layouts of several monitors, and under Wayland (weston's headless backend,
# KWin's virtual one, mutter's headless one), each in a private session
# (scripts/desktop-session). Built in a
# directory of its own, so that `make build` and `make test` stay as they are.
test-desktop: deps
	./scripts/install-deps --dev
	cmake -S . -B $(BUILD_DIR)-desktop -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DCMAKE_CXX_FLAGS_RELEASE="$(CXXFLAGS_RELEASE)" -DKORVANE_DESKTOP_TESTS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR)-desktop -j $(JOBS) --target korvane test_desktop_x11 \
	  test_desktop_wayland desktop_probe test_desktop_info_paste
	cd $(BUILD_DIR)-desktop && ctest --output-on-failure -j $(DESKTOP_JOBS) -L desktop

# Debian package under build/packages/, the same to the byte for the same
# commit: the program's resources and the archive members carry the source
# time (SOURCE_DATE_EPOCH, or the last commit's time; cmake/SourceDate.cmake).
package: deps build
	cd $(BUILD_DIR) && epoch=$$(cat source-date-epoch) && \
	  if [ -n "$$epoch" ]; then export SOURCE_DATE_EPOCH=$$epoch; fi && cpack

# Short local fuzzing run of both targets (clang, libFuzzer).
fuzz:
	./scripts/install-deps --dev
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	for t in parse format; do \
	  mkdir -p build-fuzz/work-$$t; \
	  ./build-fuzz/fuzz/fuzz_$$t -max_total_time=$${FUZZ_SECONDS:-60} build-fuzz/work-$$t fuzz/corpus/$$t; \
	done

# Benchmarks: number text against the standard conversions, one keystroke in
# the window, a megabyte in a field and in the error dialog, and start-up
# time and memory against a minimal Qt program.
bench: deps
	./scripts/install-deps --dev
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	./build-bench/bench/bench_numbertext --benchmark_repetitions=5 \
	  --benchmark_report_aggregates_only=true
	QT_QPA_PLATFORM=offscreen ./build-bench/bench/bench_keystroke \
	  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	QT_QPA_PLATFORM=offscreen ./build-bench/bench/bench_longinput \
	  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	./build-bench/bench/startup_compare --runs 101 ./build-bench/bench/korvane_probe \
	  ./build-bench/bench/same_widgets ./build-bench/bench/minimal_qt

# Windows (64-bit, Windows 10 and 11), cross-built here with mingw-w64
# against Qt for Windows built from Debian's own source
# (scripts/build-qt-windows: once, about 70 minutes of CPU, then from its
# cache). The program, the test programs and the desktop tests' helper land
# in build-windows/.
WINDOWS_DIR ?= build-windows
windows:
	./scripts/install-deps --windows
	./scripts/build-qt-windows >/dev/null
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_FLAGS_RELEASE="$(CXXFLAGS_RELEASE)" \
	  -DKORVANE_QT_WINDOWS="$$(./scripts/build-qt-windows --print-dir)" $(CMAKE_ARGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# build-windows/packages/korvane-<version>-setup.exe (NSIS) and
# korvane-<version>-windows-x64.zip, the same to the byte for the same commit.
windows-package: windows
	./scripts/package-windows $(WINDOWS_DIR)

# Every offscreen test program under wine (CTest, offscreen platform).
test-windows: windows
	./scripts/test-windows $(WINDOWS_DIR)

# The installed program under wine on Xvfb, driven with xdotool.
test-windows-desktop: windows-package
	./scripts/test-windows-desktop $(WINDOWS_DIR)

clean:
	rm -rf $(BUILD_DIR) build-*
