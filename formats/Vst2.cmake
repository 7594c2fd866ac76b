# The VST2 build (Prismora.so on Linux) compiles against our own interface
# headers. Put them first on the shared code's include path so that no other
# copy of pluginterfaces/vst2.x on the system can be picked up instead.
target_include_directories(Prismora BEFORE PUBLIC "${CMAKE_CURRENT_LIST_DIR}/vst2sdk")

if(TARGET Prismora_VST)
    # The framework would name it libPrismora.so; hosts list plug-ins by file name.
    set_target_properties(Prismora_VST PROPERTIES PREFIX "")
endif()
