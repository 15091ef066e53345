# Unity builds: a library's files are compiled a batch at a time, so that what they share (the
# toolkit's templates, the coroutines' machinery, nlohmann/json) is compiled once a batch rather than
# once a file; a build from scratch takes about half the processor time. A file's own helpers
# therefore have names that no other file of its library gives its own.
option(ULMORA_UNITY_BUILD "Compile the libraries' files in batches" ON)

function(ulmora_compile_in_batches target)
  if(NOT ULMORA_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes a file a batch includes for a header, and warns of each coroutine frame or lambda
    # of a template that holds a type of the file's own unnamed namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
