# One place for the flags every target shares.
#
# Single-precision results must be rounded after every operation, exactly as the
# original machine did: no fused multiply-add, no excess precision.
function(varlok_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
      -Wno-sign-conversion -Werror=return-type)
    target_compile_options(${target} PUBLIC -ffp-contract=off)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "i.86")
      target_compile_options(${target} PUBLIC -msse2 -mfpmath=sse)
    endif()
  endif()
  # The game's path throws nothing; only a run's set-up reports a bad option,
  # key script or file by throwing. WebAssembly's own exceptions catch those
  # at no cost to the rest, where JavaScript's would wrap every call.
  if(EMSCRIPTEN)
    target_compile_options(${target} PUBLIC -fwasm-exceptions)
    target_link_options(${target} PUBLIC -fwasm-exceptions)
  endif()
  if(VARLOK_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# A layer's library exposes its own folder of src/ as "<folder>/..." and
# nothing else: each layer gets an include root of its own holding only a link
# to its folder, so an include of a layer that is not linked below does not
# build.
function(varlok_layer target folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
