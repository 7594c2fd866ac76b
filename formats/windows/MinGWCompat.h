#pragma once

// The framework's JPEG reader names jpeglib's boolean inside its own
// namespace; with MinGW and the system jpeglib nothing declares it there.
#ifdef __cplusplus
namespace juce { namespace jpeglibNamespace { typedef unsigned char boolean; } }
#endif
