# Compile settings shared by every target of the project. The warnings alone
# serve the build tools too, which run during the build and so go without the
# sanitizers.
add_library(vorpa_warnings INTERFACE)
target_compile_options(vorpa_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
if(VORPA_WERROR)
  target_compile_options(vorpa_warnings INTERFACE -Werror)
endif()

add_library(vorpa_build_settings INTERFACE)
target_link_libraries(vorpa_build_settings INTERFACE vorpa_warnings)

if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_definitions(vorpa_build_settings INTERFACE
    DEBUG=1 VORPA_ASSERT_EXCEPTION=1 VORPA_DEBUG_MUTEX_LOCKS=1 VORPA_LOG=1)
endif()

if(VORPA_SANITIZE STREQUAL "address")
  target_compile_options(vorpa_build_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vorpa_build_settings INTERFACE -fsanitize=address,undefined)
elseif(VORPA_SANITIZE STREQUAL "thread")
  target_compile_options(vorpa_build_settings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vorpa_build_settings INTERFACE -fsanitize=thread)
elseif(VORPA_SANITIZE STREQUAL "fuzzer")
  # Address and undefined behaviour, with libFuzzer's coverage in every target;
  # only the fuzz targets link libFuzzer's main.
  target_compile_options(vorpa_build_settings INTERFACE
    -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vorpa_build_settings INTERFACE -fsanitize=address,undefined)
elseif(VORPA_SANITIZE)
  message(FATAL_ERROR "VORPA_SANITIZE must be empty, 'address', 'thread' or 'fuzzer', not '${VORPA_SANITIZE}'")
endif()

if(VORPA_SANITIZE STREQUAL "address" OR VORPA_SANITIZE STREQUAL "fuzzer")
  # Every program carries its leak check's settings itself (LeakCheck.cpp),
  # so that a plain start needs no environment, a fuzz target none either.
  # The sanitizer's runtime and the libraries loaded later find them only
  # among the program's exported symbols.
  target_sources(vorpa_build_settings INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_LIST_DIR}/LeakCheck.cpp>)
  target_link_options(vorpa_build_settings INTERFACE
    LINKER:--export-dynamic-symbol=__lsan_default_suppressions
    LINKER:--export-dynamic-symbol=__lsan_default_options
    LINKER:--export-dynamic-symbol=dlclose
    LINKER:--export-dynamic-symbol=PHYSFS_openRead)
endif()
