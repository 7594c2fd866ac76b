# The VST2 build (Prismora.so on Linux) compiles against our own interface
# headers. Put them first on the shared code's include path so that no other
# copy of pluginterfaces/vst2.x on the system can be picked up instead.
target_include_directories(Prismora BEFORE PUBLIC "${CMAKE_CURRENT_LIST_DIR}/vst2sdk")
set_target_properties(Prismora_VST PROPERTIES PREFIX "")  # Prismora.so, the name hosts list
