# Compile policy shared by every target of the project.
add_library(lq_policy INTERFACE)
target_compile_features(lq_policy INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(lq_policy INTERFACE -Wall -Wextra -pedantic -Wno-missing-field-initializers)
target_compile_definitions(lq_policy INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT)
if(LQ_WERROR)
  target_compile_options(lq_policy INTERFACE -Werror)
endif()
if(LQ_SANITIZE)
  target_compile_options(lq_policy INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(lq_policy INTERFACE -fsanitize=address,undefined)
endif()
if(LQ_SANITIZE_THREAD)
  if(LQ_SANITIZE)
    message(FATAL_ERROR "LQ_SANITIZE_THREAD and LQ_SANITIZE cannot be used together")
  endif()
  # GCC warns that the thread sanitizer does not model std::atomic_thread_fence (the draw list
  # uses one); the warning is about the sanitizer, not the code, so it is no error here.
  target_compile_options(lq_policy INTERFACE -fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  target_link_options(lq_policy INTERFACE -fsanitize=thread)
endif()
