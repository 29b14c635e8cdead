# Every dependency comes from a Debian package; scripts/install-deps.sh installs them.
find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
  message(FATAL_ERROR "pkg-config was not found: run scripts/install-deps.sh")
endif()

set(VORPA_PLATFORM_MODULES
  allegro-5 allegro_image-5 allegro_font-5 allegro_ttf-5 allegro_audio-5
  allegro_acodec-5 allegro_primitives-5 allegro_color-5 allegro_physfs-5 physfs x11 xcb)

foreach(module IN LISTS VORPA_PLATFORM_MODULES)
  pkg_check_modules(_probe QUIET ${module})
  if(NOT _probe_FOUND)
    list(APPEND _vorpa_missing ${module})
  endif()
endforeach()
if(_vorpa_missing)
  message(FATAL_ERROR
    "Missing pkg-config modules: ${_vorpa_missing}\n"
    "Install the Allegro 5 and PhysicsFS development packages with scripts/install-deps.sh")
endif()
pkg_check_modules(VORPA_PLATFORM REQUIRED IMPORTED_TARGET GLOBAL ${VORPA_PLATFORM_MODULES})

if(VORPA_BUILD_TESTS)
  find_package(GTest CONFIG)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "GoogleTest/GoogleMock were not found: run scripts/install-deps.sh")
  endif()
  find_package(benchmark CONFIG)
  if(NOT benchmark_FOUND)
    message(FATAL_ERROR "Google Benchmark was not found: run scripts/install-deps.sh")
  endif()
  find_program(XVFB Xvfb)
  if(NOT XVFB)
    message(FATAL_ERROR "Xvfb was not found: run scripts/install-deps.sh")
  endif()
endif()

find_package(Threads REQUIRED)

# DejaVu Sans: the client's text font in its run directory, the source of the
# piece tiles' glyphs, and the font file of the tests and benchmarks.
find_file(VORPA_DEJAVU_SANS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(NOT VORPA_DEJAVU_SANS)
  message(FATAL_ERROR
    "DejaVuSans.ttf was not found in /usr/share/fonts/truetype/dejavu: "
    "run scripts/install-deps.sh (fonts-dejavu-core)")
endif()
